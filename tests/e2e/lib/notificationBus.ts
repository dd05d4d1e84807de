import { spawn, execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { waitFor } from './display.ts';

// A private session bus with a stand-in notification server on it
// (python3-dbusmock's notification daemon), logging every call it gets.

export interface NotificationBus {
  /** The bus address for DBUS_SESSION_BUS_ADDRESS. */
  readonly address: string;
  /** The logged Notify calls, oldest first, each whole (a body's line breaks kept). */
  notifyCalls(): string[];
  /** The logged CloseNotification calls, oldest first. */
  closeCalls(): string[];
  /** Every logged call, for a record of what the service was asked. */
  log(): string;
  /** Emits ActionInvoked for the notification with this id (the daemon counts from 1). */
  invokeAction(id: number, action: string): void;
  /** Emits another of the service's signals about a notification: NotificationReplied or ActivationToken with its text. */
  emit(signal: 'NotificationReplied' | 'ActivationToken', id: number, text: string): void;
  /** Sets the service's Inhibited property (do-not-disturb), announced with PropertiesChanged. */
  setInhibited(inhibited: boolean): void;
  stop(): void;
}

export interface NotificationBusOptions {
  /** What the server answers GetCapabilities with; the stand-in's default list (with "body-markup") when left out. */
  readonly capabilities?: readonly string[];
}

/** A Notify call's replaces_id and summary, as the stand-in logs them: `Notify "app" 0 "icon" "summary" …`. */
export function notifyFields(line: string): { replaces: number; summary: string } {
  const match = / Notify "[^"]*" (\d+) "[^"]*" "([^"]*)"/.exec(line);
  if (!match) throw new Error(`not a Notify call: ${line}`);
  return { replaces: Number(match[1]), summary: match[2]! };
}

// Runs Python against the stand-in with the bindings it is written in: `service` is its object.
function runAgainst(address: string, lines: string[], ...args: string[]): void {
  const script = [
    'import dbus, sys',
    'service = dbus.bus.BusConnection(sys.argv[1]).get_object("org.freedesktop.Notifications", "/org/freedesktop/Notifications")',
    'MOCK = "org.freedesktop.DBus.Mock"',
    ...lines,
  ].join('\n');
  execFileSync('/usr/bin/python3', ['-c', script, address, ...args], { stdio: 'ignore' });
}

export async function startNotificationBus(log: string, options: NotificationBusOptions = {}): Promise<NotificationBus> {
  const parameters = options.capabilities ? JSON.stringify({ capabilities: options.capabilities.join(' ') }) : '{}';
  const bus = spawn(
    'dbus-run-session',
    ['--', 'sh', '-c', `echo "bus=$DBUS_SESSION_BUS_ADDRESS"; exec /usr/bin/python3 -m dbusmock --template notification_daemon -l "${log}" -p "$MOCK_PARAMETERS"`],
    { stdio: ['ignore', 'pipe', 'inherit'], detached: true, env: { ...process.env, MOCK_PARAMETERS: parameters } },
  );
  let out = '';
  bus.stdout!.on('data', (chunk) => (out += String(chunk)));
  const address = await waitFor('the session bus', () => /^bus=(.+)$/m.exec(out)?.[1]);
  await waitFor('the notification server', () => existsSync(log) || undefined);
  // One entry a call, each starting with its time; a text with a line break goes on over lines.
  const calls = (name: string) =>
    readFileSync(log, 'utf8')
      .split(/\n(?=\d+\.\d+ )/)
      .map((entry) => entry.trimEnd())
      .filter((entry) => new RegExp(`^\\S+ ${name}\\b`).test(entry));
  let inhibitedOffered = false;
  // Through the stand-in's own control interface.
  const emit = (signal: string, id: number, text: string) =>
    runAgainst(
      address,
      ['service.EmitSignal("org.freedesktop.Notifications", sys.argv[2], "us", [dbus.UInt32(int(sys.argv[3])), sys.argv[4]], dbus_interface=MOCK)'],
      signal,
      String(id),
      text,
    );
  return {
    address,
    notifyCalls: () => calls('Notify'),
    closeCalls: () => calls('CloseNotification'),
    log: () => readFileSync(log, 'utf8'),
    invokeAction: (id, action) => emit('ActionInvoked', id, action),
    emit,
    setInhibited(inhibited) {
      // Added once (as a service that offers it has it from the start), then changed with PropertiesChanged.
      const value = `dbus.Boolean(${inhibited ? 'True' : 'False'})`;
      runAgainst(address, [
        inhibitedOffered
          ? `service.UpdateProperties("org.freedesktop.Notifications", {"Inhibited": ${value}}, dbus_interface=MOCK)`
          : `service.AddProperty("org.freedesktop.Notifications", "Inhibited", ${value}, dbus_interface=MOCK)`,
      ]);
      inhibitedOffered = true;
    },
    stop() {
      // The bus, its daemon and the stand-in server are one process group.
      if (bus.pid !== undefined) process.kill(-bus.pid, 'SIGTERM');
    },
  };
}
