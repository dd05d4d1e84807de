import { execFile, execFileSync, spawn } from 'node:child_process';
import path from 'node:path';
import { promisify } from 'node:util';
import { waitFor } from './display.ts';

// A private session bus with the accessibility bus's launcher on it
// (at-spi2-core), where a test announces a screen reader as one does on
// starting, and walks an application's tree with pyatspi as a screen reader
// reads it.

export interface AccessibleNode {
  /** 0 for the application, 1 for its windows. */
  readonly depth: number;
  readonly role: string;
  readonly name: string;
  /** The name of the top-level window it lies in. */
  readonly window: string;
  readonly focusable: boolean;
  readonly editable: boolean;
  readonly showing: boolean;
}

export interface AccessibleTree {
  readonly application: string;
  /** Depth first, each object before its children. */
  readonly nodes: readonly AccessibleNode[];
}

export interface AccessibilityBus {
  /** The session bus address for DBUS_SESSION_BUS_ADDRESS. */
  readonly address: string;
  /** Sets org.a11y.Status ScreenReaderEnabled as a screen reader does when it starts (true) and quits (false). */
  announceScreenReader(on: boolean): void;
  /** The application's tree, or null while no application of that name is registered. */
  walk(application: string): Promise<AccessibleTree | null>;
  stop(): void;
}

const WALKER = path.join(import.meta.dirname, 'accessibilityTree.py');
const run = promisify(execFile);

export async function startAccessibilityBus(): Promise<AccessibilityBus> {
  // No display: the launcher and the walker find the accessibility bus through
  // the session bus alone, and the launcher keeps its settings in memory
  // rather than in the user's dconf database.
  const env: NodeJS.ProcessEnv = { ...process.env, GSETTINGS_BACKEND: 'memory' };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const bus = spawn('dbus-run-session', ['--', 'sh', '-c', 'echo "bus=$DBUS_SESSION_BUS_ADDRESS"; exec /usr/libexec/at-spi-bus-launcher --launch-immediately'], {
    stdio: ['ignore', 'pipe', 'ignore'],
    detached: true,
    env,
  });
  let out = '';
  bus.stdout!.on('data', (chunk) => (out += String(chunk)));
  const address = await waitFor('the session bus', () => /^bus=(.+)$/m.exec(out)?.[1]);
  const busEnv = { ...env, DBUS_SESSION_BUS_ADDRESS: address };
  const python = (script: string, ...args: string[]) =>
    execFileSync('/usr/bin/python3', ['-c', script, ...args], { env: busEnv, stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  const owned = 'import dbus; print(dbus.SessionBus().name_has_owner("org.a11y.Bus"))';
  await waitFor('the accessibility bus launcher', () => python(owned).trim() === 'True' || undefined);
  return {
    address,
    announceScreenReader(on) {
      const set = [
        'import dbus, sys',
        'status = dbus.SessionBus().get_object("org.a11y.Bus", "/org/a11y/bus")',
        'status.Set("org.a11y.Status", "ScreenReaderEnabled", dbus.Boolean(sys.argv[1] == "true"), dbus_interface="org.freedesktop.DBus.Properties")',
      ].join('\n');
      python(set, String(on));
    },
    async walk(application) {
      const { stdout } = await run('/usr/bin/python3', [WALKER, application], { env: busEnv, timeout: 60_000, maxBuffer: 64 * 1024 * 1024 });
      return JSON.parse(stdout) as AccessibleTree | null;
    },
    stop() {
      // The bus, the launcher and the accessibility bus it started are one process group.
      if (bus.pid !== undefined) process.kill(-bus.pid, 'SIGTERM');
    },
  };
}

/** The objects below the node at `index` (its subtree without itself). */
export function descendants(nodes: readonly AccessibleNode[], index: number): AccessibleNode[] {
  const below: AccessibleNode[] = [];
  for (let i = index + 1; i < nodes.length && nodes[i]!.depth > nodes[index]!.depth; i += 1) below.push(nodes[i]!);
  return below;
}

/** The node's children. */
export function children(nodes: readonly AccessibleNode[], index: number): AccessibleNode[] {
  return descendants(nodes, index).filter((node) => node.depth === nodes[index]!.depth + 1);
}
