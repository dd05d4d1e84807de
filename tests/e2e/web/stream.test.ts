import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { createRealtimeStream, type StreamSocket } from '../../../client/core/realtime/stream.ts';
import type { RealtimeEvent } from '../../../client/core/realtime/events.ts';
import { createServer, type DevServer } from '../../../devserver/src/server.ts';

// The client's event stream against the real chat server, across a restart
// of the server: the stream comes back by itself and says so exactly once.

const RETRY_MS = 250;

async function until(check: () => boolean, what: string, timeoutMs = 10_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!check()) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

describe('event stream against the chat server', () => {
  const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-stream-e2e-'));
  let server: DevServer;
  let port: number;
  let token: string;

  const start = async (onPort: number) => {
    server = createServer({ dataDir, port: onPort, host: 'localhost', testMode: true, libreOffice: null, log: () => undefined });
    await server.listen();
    port = Number(new URL(server.url).port);
  };

  beforeAll(async () => {
    await start(0);
    const email = 'hana@lumen.example';
    const post = (route: string, body: unknown) =>
      fetch(`${server.url}${route}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
    await post('/auth/otp/request', { email });
    const { code } = (await (await fetch(`${server.url}/test/sign-in-code?email=${email}`)).json()) as { code: string };
    ({ token } = (await (await post('/auth/otp/verify', { email, otp: code })).json()) as { token: string });
  });
  afterAll(async () => {
    await server?.close();
    fs.rmSync(dataDir, { recursive: true, force: true });
  });

  it('reconnects after the server restarts and delivers one reconnected', async () => {
    const sockets: StreamSocket[] = [];
    const events: RealtimeEvent[] = [];
    const page = { document: Object.assign(new EventTarget(), { visibilityState: 'visible' }), window: new EventTarget() };
    const stream = createRealtimeStream({
      address: () => `ws://localhost:${port}/ws/chat?token=${encodeURIComponent(token)}`,
      openSocket: (address) => {
        const socket = new WebSocket(address) as unknown as StreamSocket;
        sockets.push(socket);
        return socket;
      },
      reconnectDelayMs: RETRY_MS,
      page: page as unknown as { document: Document; window: Window },
    });
    const stop = stream.subscribe((event) => events.push(event));
    const current = () => sockets[sockets.length - 1];
    try {
      await until(() => current()?.readyState === WebSocket.OPEN, 'the first connection');
      expect(events).toEqual([]);

      await server.close();
      await until(() => sockets.length >= 3, 'attempts while the server is down');
      await start(port);
      await until(() => events.length > 0, 'the reconnected event');
      await new Promise((resolve) => setTimeout(resolve, RETRY_MS * 4));
      expect(events).toEqual([{ type: 'reconnected', data: null }]);

      const userId = (server.ctx.db.prepare('SELECT id FROM users WHERE email = ?').get('hana@lumen.example') as { id: string }).id;
      server.ctx.emit([userId], 'channel_updated', { channelId: 'c-1' });
      await until(() => events.length === 2, 'an event from the restarted server');
      expect(events[1]).toEqual({ type: 'channel_updated', data: { channelId: 'c-1' } });
    } finally {
      stop();
    }
    expect(current()?.readyState).toBeGreaterThanOrEqual(WebSocket.CLOSING);
  });
});
