import { spawn, type ChildProcess } from 'node:child_process';
import { once } from 'node:events';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { MARCUS, PRIYA, startTestServer, type TestServer } from './support/server.js';

const IDLE_MS = 400;
const BOUNDARY = 'zelvo-test-boundary';
const PART_HEAD = [`--${BOUNDARY}`, 'Content-Disposition: form-data; name="file"; filename="report.pdf"', 'Content-Type: application/pdf', '', ''].join('\r\n');

/** Uploads that never finish, each as the head and body a client sends before it stops. */
const STUCK: [label: string, contentLength: (body: string) => number, body: string, answerWhileConnected: [number, string]][] = [
  ['the form never closes (the body ends without the closing boundary)', (body) => body.length, `${PART_HEAD}${'x'.repeat(2000)}`, [400, 'The upload ended before the whole file arrived.']],
  ['the body stops halfway', () => 1_000_000, `${PART_HEAD}${'x'.repeat(2000)}`, [408, 'The upload stopped: nothing arrived for 1 second.']],
  ['no part ever arrives', () => 1_000_000, '', [408, 'The upload stopped: nothing arrived for 1 second.']],
];

interface Target {
  base: string;
  token: string;
  dataDir: string;
  pid: number;
}

/** Open descriptors of partial upload files in a process. */
function partialDescriptors(pid: number | 'self'): number {
  const dir = `/proc/${pid}/fd`;
  return fs.readdirSync(dir).filter((fd) => {
    try {
      return fs.readlinkSync(path.join(dir, fd)).endsWith('.part');
    } catch {
      return false;
    }
  }).length;
}

/** Sends the head and the body, then waits for the answer; `leave` goes away instead of waiting. */
async function stuckUpload(target: Target, contentLength: number, body: string, leave: boolean) {
  const { hostname, port } = new URL(target.base);
  const socket = net.connect(Number(port), hostname);
  await once(socket, 'connect');
  let received = '';
  const answered = new Promise<void>((resolve) => {
    socket.on('data', (chunk: Buffer) => {
      received += chunk.toString();
      const length = Number(/\r\ncontent-length: (\d+)/i.exec(received)?.[1]);
      if (received.length - received.indexOf('\r\n\r\n') - 4 >= length) resolve();
    });
  });
  socket.write(
    [
      'POST /api/chat/attachments/upload HTTP/1.1',
      `Host: ${hostname}`,
      `Authorization: Bearer ${target.token}`,
      `Content-Type: multipart/form-data; boundary=${BOUNDARY}`,
      `Content-Length: ${contentLength}`,
      '',
      body,
    ].join('\r\n'),
  );
  if (leave) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    socket.destroy();
    return null;
  }
  await answered;
  socket.destroy();
  const status = Number(/^HTTP\/1\.1 (\d{3})/.exec(received)?.[1]);
  const error = (JSON.parse(received.slice(received.indexOf('\r\n\r\n') + 4)) as { error: string }).error;
  return [status, error];
}

function expectNothingLeft(target: Target, pid: number | 'self') {
  return expect
    .poll(() => [partialDescriptors(pid), fs.readdirSync(path.join(target.dataDir, 'tmp')).length], { timeout: 5000 })
    .toEqual([0, 0]);
}

function stuckUploadCases(target: () => Target, pid: () => number | 'self') {
  it.each(STUCK)('%s: answered while the client waits, nothing kept', async (_label, contentLength, body, expected) => {
    expect(await stuckUpload(target(), contentLength(body), body, false)).toEqual(expected);
    await expectNothingLeft(target(), pid());
  });

  it.each(STUCK)('%s: thirty clients that go away leave no file and no descriptor', async (_label, contentLength, body) => {
    await Promise.all(Array.from({ length: 30 }, () => stuckUpload(target(), contentLength(body), body, true)));
    await expectNothingLeft(target(), pid());
  });
}

describe('uploads that never finish, in the test process', () => {
  let t: TestServer;
  let target: Target;
  beforeAll(async () => {
    t = await startTestServer({ uploadIdleMs: IDLE_MS });
    target = { base: t.server.url, token: await t.signIn(PRIYA), dataDir: t.dataDir, pid: process.pid };
  });
  afterAll(() => t.close());

  stuckUploadCases(() => target, () => 'self');

  it('still takes an ordinary upload afterwards', async () => {
    const answer = await t.upload('/api/chat/attachments/upload', target.token, { name: 'fine.pdf', type: 'application/pdf', bytes: '%PDF' });
    expect(answer.status).toBe(201);
  });
});

describe('uploads whose clients go away long before the idle bound', () => {
  let t: TestServer;
  let target: Target;
  beforeAll(async () => {
    t = await startTestServer({ uploadIdleMs: 60_000 });
    target = { base: t.server.url, token: await t.signIn(PRIYA), dataDir: t.dataDir, pid: process.pid };
  });
  afterAll(() => t.close());

  // Cleaned up when the connection closes, not a minute later when the bound would pass.
  it.each(STUCK)('%s: nothing kept once the clients have gone', async (_label, contentLength, body) => {
    await Promise.all(Array.from({ length: 10 }, () => stuckUpload(target, contentLength(body), body, true)));
    await expectNothingLeft(target, 'self');
  });
});

describe('uploads that never finish, against the server as its own process', () => {
  let child: ChildProcess;
  let target: Target;
  beforeAll(async () => {
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-process-'));
    child = spawn(
      process.execPath,
      ['--import', 'tsx', 'src/main.ts', '--port', '0', '--web-port', 'off', '--projects-port', 'off', '--host', '127.0.0.1', '--data', dataDir, '--test-mode', '--quiet', '--upload-idle', String(IDLE_MS / 1000)],
      { cwd: path.resolve(import.meta.dirname, '..'), stdio: ['ignore', 'pipe', 'inherit'] },
    );
    let output = '';
    const base = await new Promise<string>((resolve, reject) => {
      child.stdout!.on('data', (chunk: Buffer) => {
        output += chunk.toString();
        const match = /chat server on (http:\/\/\S+) /.exec(output);
        if (match) resolve(match[1]!);
      });
      child.once('exit', (code) => reject(new Error(`the server exited with ${code}: ${output}`)));
    });
    const post = async (route: string, body: unknown) =>
      (await fetch(base + route, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) })).json() as Promise<{
        token: string;
      }>;
    await post('/auth/otp/request', { email: MARCUS });
    const { code } = (await (await fetch(`${base}/test/sign-in-code?email=${MARCUS}`)).json()) as { code: string };
    const { token } = await post('/auth/otp/verify', { email: MARCUS, otp: code });
    target = { base, token, dataDir, pid: child.pid! };
  }, 30_000);
  afterAll(async () => {
    if (child.exitCode === null) {
      child.kill('SIGTERM');
      await once(child, 'exit');
    }
    fs.rmSync(target.dataDir, { recursive: true, force: true });
  });

  stuckUploadCases(() => target, () => target.pid);
});

describe('a multipart request without a boundary', () => {
  let t: TestServer;
  let token: string;
  let channel: string;
  beforeAll(async () => {
    t = await startTestServer();
    token = await t.signIn(PRIYA);
    channel = (await t.call('POST', '/api/chat/channels', { token, body: { type: 'GROUP', name: 'Photos', memberIds: [t.userId(MARCUS)] } })).body.data.id;
  });
  afterAll(() => t.close());

  it.each(['/api/chat/attachments/upload', '/api/chat/library/upload', 'channel avatar', '/auth/me/avatar'])('is refused with 400 on %s', async (route) => {
    const answer = await t.call('POST', route === 'channel avatar' ? `/api/chat/channels/${channel}/avatar` : route, {
      token,
      headers: { 'content-type': 'multipart/form-data' },
      body: `--x\r\nContent-Disposition: form-data; name="file"; filename="a.png"\r\n\r\nabc\r\n--x--\r\n`,
    });
    expect([answer.status, answer.body.error]).toEqual([400, 'The multipart form names no boundary. Let the browser or HTTP library build the form.']);
  });
});
