// Launches the built desktop host as a user would start it, in a private
// home (configuration, web storage) and runtime folder (single-instance lock),
// with the web engine's debugging port open for the tests.
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { listTargets, PageSession } from './cdp.ts';
import { visibleWindows, waitFor } from './display.ts';

/** The built host; ZELVO_HOST_BINARY names a copy instead (a soak run that a rebuild must not disturb). */
export const HOST_BINARY = process.env.ZELVO_HOST_BINARY ?? resolve(import.meta.dirname, '../../../build/host/zelvo-chat');

export type WindowLabel = 'panel' | 'bubble' | 'monitor';
const TITLES: Record<WindowLabel, string> = {
  panel: 'Zelvo Team Chat',
  bubble: 'Zelvo Chat Bubble',
  monitor: 'Monitored',
};

export interface HostProfile {
  home: string;
  runtimeDir: string;
  env: NodeJS.ProcessEnv;
  remove(): void;
}

/** A fresh user: empty home and runtime folder on the given display. */
export function newProfile(displayEnv: NodeJS.ProcessEnv): HostProfile {
  const home = mkdtempSync(join(tmpdir(), 'zelvo-home-'));
  const runtimeDir = mkdtempSync(join(tmpdir(), 'zelvo-run-'));
  const env: NodeJS.ProcessEnv = {
    ...displayEnv,
    HOME: home,
    XDG_RUNTIME_DIR: runtimeDir,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu',
  };
  return {
    home,
    runtimeDir,
    env,
    remove() {
      // The web engine's helper processes can still be writing their caches for a moment after the
      // host has exited; the removal tries again rather than fail on a folder that just gained a file.
      for (const folder of [home, runtimeDir]) rmSync(folder, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    },
  };
}

export function configFile(profile: HostProfile, name: string): string {
  return join(profile.home, '.config', 'com.zelvo.chat', name);
}

async function freePort(): Promise<number> {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const address = server.address();
      server.close(() => (typeof address === 'object' && address ? resolvePort(address.port) : reject()));
    });
  });
}

export interface RunningHost {
  process: ChildProcess;
  port: number;
  exited: Promise<number | null>;
  stderr(): string;
  page(label: WindowLabel): Promise<PageSession>;
  stop(): Promise<void>;
}

export async function launchHost(profile: HostProfile): Promise<RunningHost> {
  const port = await freePort();
  let stderr = '';
  const child = spawn(HOST_BINARY, [], {
    env: { ...profile.env, QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}` },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  child.stderr?.on('data', (chunk) => (stderr += String(chunk)));
  const exited = new Promise<number | null>((r) => child.once('exit', (code) => r(code)));
  const sessions = new Map<WindowLabel, PageSession>();

  const host: RunningHost = {
    process: child,
    port,
    exited,
    stderr: () => stderr,
    async page(label) {
      const open = sessions.get(label);
      if (open) return open;
      const target = await waitFor(`the ${label} page`, async () =>
        (await listTargets(port)).find((t) => t.title === TITLES[label]),
      );
      const session = await PageSession.connect(target);
      sessions.set(label, session);
      return session;
    },
    async stop() {
      for (const s of sessions.values()) s.close();
      if (child.exitCode === null) {
        child.kill('SIGTERM');
        await Promise.race([exited, new Promise((r) => setTimeout(r, 5000))]);
        if (child.exitCode === null) child.kill('SIGKILL');
      }
    },
  };
  // Ready when every window's bridge has connected.
  for (const label of Object.keys(TITLES) as WindowLabel[]) {
    const session = await host.page(label);
    await waitFor(`the ${label} bridge`, () =>
      session.evaluate<boolean>(`!!window.__ZELVO_HOST__ && window.__ZELVO_HOST__.ready.then(() => true)`),
    );
  }
  return host;
}

/** Calls a host command from a window's document; resolves with the answer or rejects with the host's message. */
export function invoke<T = unknown>(page: PageSession, command: string, args?: unknown): Promise<T> {
  return page.evaluate<T>(`window.__ZELVO_HOST__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args ?? {})})`);
}

/** Starts recording a host event in a window; `recorded` reads what arrived so far. */
export async function recordEvents(page: PageSession, event: string): Promise<() => Promise<unknown[]>> {
  const key = `__recorded_${event.replace(/\W/g, '_')}`;
  await page.evaluate(
    `window.${key} = []; window.__ZELVO_HOST__.listen(${JSON.stringify(event)}, (p) => window.${key}.push(p)).then(() => true)`,
  );
  return () => page.evaluate<unknown[]>(`window.${key}`);
}

/**
 * Launches the host and lets the signed-out client's one-time request to
 * open the panel (for signing in) play out, then hides the panel again, so a
 * test starts from the bubble alone.
 */
export async function launchSettled(profile: HostProfile): Promise<RunningHost> {
  const host = await launchHost(profile);
  const panel = await host.page('panel');
  await waitFor('the client to open the panel', async () => (await panel.evaluate('document.visibilityState')) === 'visible' || undefined);
  // The signed-out start loads a second page (the redirect to the sign-in page); once it shows its
  // card in the open panel (the docked bubble offers to close), nothing more is on its way.
  await waitFor('the sign-in page in the open panel', () =>
    panel.evaluate<boolean>(`location.pathname === '/login' && document.querySelector('button[aria-label="Close chat"]') !== null`),
  );
  await invoke(panel, 'hide_panel');
  await waitFor('the panel to hide', async () => (await panel.evaluate('document.visibilityState')) === 'hidden' || undefined);
  // What the X server shows, not only what the pages were told.
  await waitFor('the panel window to be unmapped', () => visibleWindows(profile.env, 'Zelvo Chat').length === 0 || undefined);
  await waitFor('the bubble window to be mapped', () => visibleWindows(profile.env, 'Zelvo Chat Bubble').length === 1 || undefined);
  return host;
}
