// @vitest-environment node
import { spawn, type ChildProcess } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import WebSocket from 'ws';
import { createRealtimeStream, type StreamSocket } from './stream';

// The stream against the real chat server in a process of its own, which is
// frozen (SIGSTOP) the way a hung or unreachable server goes quiet: its sockets
// stay open and nothing more comes. The server's heartbeat and the client's
// silence limit are shortened so the freeze need not last a minute.

const SILENCE_LIMIT_MS = 1500;
const devserver = path.resolve(import.meta.dirname, '../../../devserver');

interface Server {
  readonly child: ChildProcess;
  readonly url: string;
}

async function startServer(dataDir: string): Promise<Server> {
  const child = spawn(
    process.execPath,
    ['--import', 'tsx', 'src/main.ts', '--port', '0', '--web-port', 'off', '--projects-port', 'off', '--data', dataDir, '--test-mode', '--quiet'],
    { cwd: devserver, stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, ZELVO_STREAM_HEARTBEAT_MS: '200' } },
  );
  let output = '';
  const url = await new Promise<string>((resolve, reject) => {
    child.stdout!.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      const match = /chat server on (http:\/\/\S+) /.exec(output);
      if (match) resolve(match[1]!);
    });
    child.once('exit', (code) => reject(new Error(`the chat server exited with ${code}: ${output}`)));
  });
  return { child, url };
}

async function signIn(url: string, email: string): Promise<string> {
  const post = (route: string, body: unknown) =>
    fetch(`${url}${route}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
  await post('/auth/otp/request', { email });
  const { code } = (await (await fetch(`${url}/test/sign-in-code?email=${encodeURIComponent(email)}`)).json()) as { code: string };
  return ((await (await post('/auth/otp/verify', { email, otp: code })).json()) as { token: string }).token;
}

async function call<T>(url: string, token: string, method: string, route: string, body?: unknown): Promise<T> {
  const response = await fetch(`${url}${route}`, {
    method,
    headers: { authorization: `Bearer ${token}`, 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = (await response.json()) as { data?: T } & T;
  return answer.data ?? answer;
}

describe('the event stream against a chat server that freezes', () => {
  let dataDir: string;
  let server: Server;
  let stopListening = () => undefined as void;

  beforeAll(async () => {
    dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-frozen-'));
    server = await startServer(dataDir);
  }, 60_000);
  afterAll(async () => {
    stopListening();
    server.child.kill('SIGCONT');
    const exited = new Promise((resolve) => server.child.once('exit', resolve));
    server.child.kill('SIGTERM');
    await exited;
    fs.rmSync(dataDir, { recursive: true, force: true });
  });

  it('gives up the silent socket while the server is still frozen, and catches up once it runs again', async () => {
    const priya = await signIn(server.url, 'priya@lumen.example');
    const marcus = await signIn(server.url, 'marcus@lumen.example');
    const priyaId = (await call<{ id: string }>(server.url, priya, 'GET', '/auth/me')).id;
    const direct = await call<{ id: string }>(server.url, marcus, 'POST', '/api/chat/channels', { type: 'DIRECT', memberIds: [priyaId] });

    const sockets: WebSocket[] = [];
    const frames = new Map<WebSocket, number>();
    const page = { document: Object.assign(new EventTarget(), { visibilityState: 'visible' }), window: new EventTarget() };
    const stream = createRealtimeStream({
      address: () => `${server.url.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(priya)}`,
      openSocket: (address) => {
        const socket = new WebSocket(address);
        sockets.push(socket);
        socket.on('message', () => frames.set(socket, (frames.get(socket) ?? 0) + 1));
        return socket as unknown as StreamSocket;
      },
      reconnectDelayMs: 100,
      silenceLimitMs: SILENCE_LIMIT_MS,
      page: page as unknown as { document: Document; window: Window },
    });
    const heard: { type: string; body?: unknown }[] = [];
    stopListening = stream.subscribe((event) => heard.push({ type: event.type, body: (event.data as { body?: unknown } | null)?.body }));

    const first = await vi.waitUntil(() => sockets[0]?.readyState === WebSocket.OPEN && (frames.get(sockets[0]) ?? 0) > 0 && sockets[0], { timeout: 10_000 });

    server.child.kill('SIGSTOP');
    // Frozen for as long as the client takes to stop trusting the socket, which is the silence limit at least.
    await vi.waitUntil(() => first.readyState !== WebSocket.OPEN && sockets.length > 1, { timeout: SILENCE_LIMIT_MS * 5 });
    expect(sockets.slice(1).every((socket) => socket.readyState !== WebSocket.OPEN)).toBe(true);
    expect(heard).toEqual([]);
    server.child.kill('SIGCONT');

    await vi.waitUntil(() => heard.some((event) => event.type === 'reconnected'), { timeout: 10_000 });
    await call(server.url, marcus, 'POST', `/api/chat/channels/${direct.id}/messages`, { body: 'after the thaw' });
    await vi.waitUntil(() => heard.some((event) => event.type === 'message' && event.body === 'after the thaw'), { timeout: 10_000 });
  }, 60_000);
});
