// Start-up time of the desktop host to a visible bubble, beside a minimal Qt
// WebEngine program measured in the same run on the same virtual display, and
// the size of the compressed document table the host carries.
//
//   npm run startup -w bench [-- runs]
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { startDisplay, visibleWindows } from '../tests/e2e/lib/display.ts';
import { HOST_BINARY, newProfile } from '../tests/e2e/lib/host.ts';
import { buildReference } from './reference/build.ts';

const runs = Number(process.argv[2] ?? 7);
const TABLE = resolve(import.meta.dirname, '../build/release/host/app/generated/DocumentTable.generated.cpp');

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]!;

async function timeToWindow(binary: string, title: string, env: NodeJS.ProcessEnv): Promise<number> {
  const started = performance.now();
  const child = spawn(binary, [], { env, stdio: 'ignore' });
  const exited = new Promise((r) => child.once('exit', r));
  try {
    for (;;) {
      if (visibleWindows(env, title).length > 0) return performance.now() - started;
      if (child.exitCode !== null) throw new Error(`${binary} exited with ${child.exitCode}`);
      if (performance.now() - started > 30_000) throw new Error(`${title} never appeared`);
      await new Promise((r) => setTimeout(r, 10));
    }
  } finally {
    child.kill('SIGTERM');
    await exited;
  }
}

const reference = buildReference();
const display = await startDisplay();
const host: number[] = [];
const minimal: number[] = [];
try {
  for (let i = 0; i < runs; i++) {
    const profile = newProfile(display.env);
    // Both as root under Xvfb need the web engine's sandbox off; the host does it itself.
    const env = { ...profile.env, QTWEBENGINE_DISABLE_SANDBOX: '1' };
    host.push(await timeToWindow(HOST_BINARY, 'Zelvo Chat Bubble', env));
    minimal.push(await timeToWindow(reference, 'Reference Bubble', env));
    profile.remove();
  }
} finally {
  await display.stop();
}

const row = (name: string, values: number[]) =>
  `  ${name.padEnd(22)}${median(values).toFixed(0).padStart(6)} ms   (${values.map((v) => v.toFixed(0)).join(', ')})`;
const table = readFileSync(TABLE, 'utf8').split('\n')[1]?.replace(/^\/\/\s*/, '') ?? 'unknown';
console.log(`start-up to a visible bubble window, median of ${runs} runs:`);
console.log(row('zelvo-chat', host));
console.log(row('minimal web view', minimal));
console.log(`document table: ${table}`);
