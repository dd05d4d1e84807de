// A virtual X display for one test file: Xvfb with openbox as the window
// manager (work areas, stacking, the close shortcut) and a tray panel docked
// at the bottom edge, which both hosts the tray icon and reserves a strut.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';

export interface VirtualDisplay {
  name: string; // ":N"
  env: NodeJS.ProcessEnv;
  stop(): Promise<void>;
}

export async function waitFor<T>(
  what: string,
  probe: () => T | undefined | Promise<T | undefined>,
  timeoutMs = 15_000,
  intervalMs = 100,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  let lastError: unknown;
  for (;;) {
    try {
      const value = await probe();
      if (value !== undefined && value !== false) return value as T;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}${lastError ? `: ${String(lastError)}` : ''}`);
    }
    await sleep(intervalMs);
  }
}

/**
 * A bound on every X client the tests run synchronously: one that never
 * returns (a display that stalled while starting) would otherwise block the
 * test process, its own timeouts included. Waits retry a failed call.
 */
const X_CALL_TIMEOUT_MS = 20_000;

/**
 * While a display starts, each step (the X server answering, the window
 * manager, the tray's strut) gets this long per try, and an X call there
 * only a few seconds; a start that stalls all the same is thrown away and
 * made anew, which is quicker than waiting on it.
 */
const START_STEP_MS = 15_000;
const START_CALL_MS = 5_000;
const START_TRIES = 3;

/** Stops a process and waits until it is gone, so nothing of a display outlives its stop. */
async function ended(child: ChildProcess, signal: NodeJS.Signals): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exit = new Promise((resolve) => child.once('exit', resolve));
  child.kill(signal);
  const timer = setTimeout(() => child.kill('SIGKILL'), 5_000);
  await exit;
  clearTimeout(timer);
}

// Xvfb picks a free display number itself and writes it to the given fd, so
// parallel runs on one machine never race for the same number. -noreset: by
// default an X server resets when its last client leaves, and a client that
// connects meanwhile (openbox, right after the readiness check) is refused.
async function startXvfb(size: string): Promise<{ name: string; process: ChildProcess }> {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-noreset', '-screen', '0', `${size}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  try {
    const number = await new Promise<string>((resolve, reject) => {
      let text = '';
      xvfb.stdio[3]?.on('data', (chunk) => {
        text += String(chunk);
        if (text.includes('\n')) resolve(text.trim());
      });
      xvfb.once('exit', (code) => reject(new Error(`Xvfb exited with ${code}`)));
      setTimeout(() => reject(new Error('Xvfb did not report its display')), START_STEP_MS);
    });
    return { name: `:${number}`, process: xvfb };
  } catch (error) {
    await ended(xvfb, 'SIGKILL');
    throw error;
  }
}

export interface DisplayOptions {
  /** The X screen's size; default 1920x1080. */
  size?: string;
  /** A tray panel at the bottom (default), or a desktop without a system tray. */
  tray?: boolean;
}

async function startDisplayOnce({ size = '1920x1080', tray = true }: DisplayOptions): Promise<VirtualDisplay> {
  const children: ChildProcess[] = [];
  const stopAll = async (signal: NodeJS.Signals = 'SIGTERM') => {
    for (const child of children.reverse()) await ended(child, signal);
  };
  try {
    const xvfb = await startXvfb(size);
    children.push(xvfb.process);
    const name = xvfb.name;
    const env = { ...process.env, DISPLAY: name };
    await waitFor(
      'Xvfb to answer',
      () => {
        execFileSync('xdpyinfo', [], { env, stdio: 'ignore', timeout: START_CALL_MS });
        return true;
      },
      START_STEP_MS,
    );
    children.push(spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore' }));
    await waitFor(
      'openbox',
      () => xprop(env, '_NET_SUPPORTING_WM_CHECK', START_CALL_MS) !== undefined || undefined,
      START_STEP_MS,
    );
    if (!tray) return { name, env, stop: stopAll };
    children.push(
      spawn(
        'trayer',
        ['--edge', 'bottom', '--align', 'right', '--SetDockType', 'true', '--SetPartialStrut', 'true', '--height', '32',
          '--widthtype', 'request', '--transparent', 'false'],
        { env, stdio: 'ignore' },
      ),
    );
    const screenHeight = Number(size.split('x')[1]);
    await waitFor('the tray strut', () => workArea(env, START_CALL_MS).height < screenHeight || undefined, START_STEP_MS);
    return { name, env, stop: stopAll };
  } catch (error) {
    await stopAll('SIGKILL'); // a stuck server may ignore SIGTERM
    throw error;
  }
}

const live = new Set<VirtualDisplay>();

/** The displays started and not yet stopped in this test file (a failed test's screenshots are taken of them). */
export const liveDisplays = (): readonly VirtualDisplay[] => [...live];

/**
 * A display with a window manager and a tray. A loaded machine now and then
 * leaves a fresh X server stuck, so a start that does not finish in time is
 * thrown away and tried anew (the host suite's hook budget covers the tries).
 */
export async function startDisplay(options: DisplayOptions = {}): Promise<VirtualDisplay> {
  let lastError: unknown;
  for (let attempt = 1; attempt <= START_TRIES; attempt += 1) {
    try {
      const display = await startDisplayOnce(options);
      live.add(display);
      const stop = display.stop;
      display.stop = async () => {
        live.delete(display);
        await stop();
      };
      return display;
    } catch (error) {
      lastError = error;
      console.warn(`display start ${attempt} of ${START_TRIES} failed: ${String(error)}`);
    }
  }
  throw lastError;
}

function xprop(env: NodeJS.ProcessEnv, property: string, timeout = X_CALL_TIMEOUT_MS): string | undefined {
  const out = execFileSync('xprop', ['-root', property], { env, encoding: 'utf8', timeout });
  return out.includes('not found') || out.includes('no such atom') ? undefined : out;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The work area the window manager publishes (the screen minus the tray panel). */
export function workArea(env: NodeJS.ProcessEnv, timeout = X_CALL_TIMEOUT_MS): Rect {
  const out = xprop(env, '_NET_WORKAREA', timeout);
  const numbers = out?.split('=')[1]?.split(',').map((n) => Number(n.trim())) ?? [];
  const [x = 0, y = 0, width = 1920, height = 1080] = numbers;
  return { x, y, width, height };
}

export function xdotool(env: NodeJS.ProcessEnv, ...args: string[]): string {
  return execFileSync('xdotool', args, { env, encoding: 'utf8', timeout: X_CALL_TIMEOUT_MS }).trim();
}

/** X windows whose title is exactly `title` and that are mapped. */
export function visibleWindows(env: NodeJS.ProcessEnv, title: string): string[] {
  try {
    return xdotool(env, 'search', '--onlyvisible', '--name', `^${title}$`).split('\n').filter(Boolean);
  } catch {
    return []; // xdotool exits 1 when nothing matches
  }
}

/**
 * Types `text` with real X key events into whatever window has the keyboard
 * focus, the pointer parked first in the desktop's top-left corner — away
 * from every window of the program, as when a user's mouse rests elsewhere.
 */
export function typeKeys(env: NodeJS.ProcessEnv, text: string, ...keys: string[]): void {
  // No --sync: it waits some 15 s when the pointer is already there, and the
  // X server takes the motion before the keys that follow it anyway.
  xdotool(env, 'mousemove', '2', '2');
  if (text) xdotool(env, 'type', '--delay', '15', '--', text);
  if (keys.length > 0) xdotool(env, 'key', '--clearmodifiers', ...keys);
}

export function screenshot(env: NodeJS.ProcessEnv, file: string): void {
  execFileSync('import', ['-window', 'root', file], { env });
}

/** X windows whose title is exactly `title`, mapped or not. */
export function allWindows(env: NodeJS.ProcessEnv, title: string): string[] {
  try {
    return xdotool(env, 'search', '--name', `^${title}$`).split('\n').filter(Boolean);
  } catch {
    return [];
  }
}

/** A window's frame on the screen in physical pixels, as the X server has it. */
export function windowGeometry(env: NodeJS.ProcessEnv, id: string): Rect {
  const out = xdotool(env, 'getwindowgeometry', '--shell', id);
  const value = (key: string) => Number(new RegExp(`^${key}=(-?\\d+)$`, 'm').exec(out)?.[1]);
  return { x: value('X'), y: value('Y'), width: value('WIDTH'), height: value('HEIGHT') };
}

export const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
