// A plain X client for the host tests (built with the host): a window with a
// known title, position and process that reports the clicks it receives.
import { spawn, type ChildProcess } from 'node:child_process';
import { resolve } from 'node:path';
import { waitFor } from './display.ts';

export const FIXTURE_BINARY = resolve(import.meta.dirname, '../../../build/release/fixtures/zelvo-x11-window');

export interface FixtureWindow {
  id: string;
  process: ChildProcess;
  clicks(): { x: number; y: number }[];
  stop(): void;
}

export async function openFixtureWindow(
  env: NodeJS.ProcessEnv,
  title: string,
  rect: { x: number; y: number; width: number; height: number },
  binary = FIXTURE_BINARY,
): Promise<FixtureWindow> {
  const child = spawn(binary, [title, String(rect.x), String(rect.y), String(rect.width), String(rect.height)], {
    env,
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let output = '';
  child.stdout!.on('data', (chunk) => (output += String(chunk)));
  const id = await waitFor('the fixture window', () => /^mapped (0x[0-9a-f]+)$/m.exec(output)?.[1]);
  return {
    id: String(Number.parseInt(id, 16)),
    process: child,
    clicks: () => [...output.matchAll(/^click (-?\d+) (-?\d+)$/gm)].map((m) => ({ x: Number(m[1]), y: Number(m[2]) })),
    stop: () => child.kill('SIGTERM'),
  };
}
