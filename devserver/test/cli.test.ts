import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';

// The server as `make run` and `make web` start it: its output is the readable request log,
// and `--quiet` leaves only the sign-in codes and the start-up lines.

async function outputOf(flags: string[]): Promise<string[]> {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-cli-'));
  const child = spawn(process.execPath, ['--import', 'tsx', 'src/main.ts', '--port', '0', '--web-port', 'off', '--projects-port', 'off', '--data', dataDir, ...flags], {
    cwd: path.resolve(import.meta.dirname, '..'),
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  let output = '';
  child.stdout!.on('data', (chunk: Buffer) => (output += chunk.toString()));
  try {
    const base = await new Promise<string>((resolve, reject) => {
      child.stdout!.on('data', () => {
        const match = /chat server on (http:\/\/\S+) /.exec(output);
        if (match) resolve(match[1]!);
      });
      child.once('exit', (code) => reject(new Error(`the server exited with ${code}: ${output}`)));
    });
    await fetch(`${base}/auth/otp/request`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify({ email: 'priya@lumen.example' }) });
    await fetch(`${base}/ws/chat?token=secret-token`);
    // The line of a request is written once its answer has gone out.
    await new Promise((resolve) => setTimeout(resolve, 300));
  } finally {
    const exited = new Promise((resolve) => child.once('exit', resolve));
    child.kill('SIGTERM');
    await exited;
    fs.rmSync(dataDir, { recursive: true, force: true });
  }
  return output.split('\n').filter(Boolean);
}

describe('the server’s output', () => {
  it('is one readable line per request, sign-in tokens taken out', async () => {
    const lines = await outputOf([]);
    expect(lines).toContainEqual(expect.stringMatching(/^Sign-in code for priya@lumen\.example: \d{6}$/));
    expect(lines).toContainEqual(expect.stringMatching(/^\d\d:\d\d:\d\d POST \/auth\/otp\/request 200 \d+(\.\d)? ms$/));
    expect(lines).toContainEqual(expect.stringMatching(/^\d\d:\d\d:\d\d GET \/ws\/chat\?token=\[redacted\] 401 \d+(\.\d)? ms$/));
    expect(lines.join('\n')).not.toContain('secret-token');
    expect(lines.filter((line) => line.startsWith('{'))).toEqual([]);
  }, 30_000);

  it('has no request lines with --quiet', async () => {
    const lines = await outputOf(['--quiet']);
    expect(lines).toContainEqual(expect.stringMatching(/^Sign-in code for priya@lumen\.example: \d{6}$/));
    expect(lines.filter((line) => /^\d\d:\d\d:\d\d /.test(line))).toEqual([]);
  }, 30_000);
});
