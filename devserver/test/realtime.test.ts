import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import WebSocket from 'ws';
import { TOKEN_LIFETIME_SECONDS } from '../src/auth/tokens.js';
import { HEARTBEAT_INTERVAL_MS, PING_INTERVAL_MS } from '../src/realtime/route.js';
import { AARON, HANA, MARCUS, PRIYA, startTestServer, type TestServer, type Json } from './support/server.js';

let t: TestServer;
let tokens: Record<'a' | 'b' | 'c', string>;
let sockets: Record<'a' | 'b' | 'c', Listener>;
let general: string;
let barrierCount = 0;

/** A real event-stream client that keeps every frame it receives. */
interface Listener {
  socket: WebSocket;
  frames: { type: string; data: Json }[];
}

/** The answer to an upgrade request: 101 when the socket opened, else the refusal's status. */
function upgradeStatus(address: string, headers: Record<string, string> = {}): Promise<number> {
  return new Promise((resolve) => {
    const socket = new WebSocket(address, { headers });
    socket.on('unexpected-response', (_request, response) => resolve(response.statusCode ?? 0));
    socket.on('open', () => {
      socket.terminate();
      resolve(101);
    });
  });
}

function connect(token: string, on: TestServer = t, options: WebSocket.ClientOptions = {}): Promise<Listener> {
  return new Promise((resolve, reject) => {
    const socket = new WebSocket(`${on.server.url.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(token)}`, options);
    const listener: Listener = { socket, frames: [] };
    socket.on('message', (raw) => listener.frames.push(JSON.parse(String(raw))));
    socket.once('open', () => resolve(listener));
    socket.once('error', reject);
  });
}

/**
 * Posts a marker message into a group all three share and waits until all three have it.
 * Frames reach each socket in order, so anything a user was going to get arrived before it.
 */
async function barrier(): Promise<void> {
  const body = `barrier ${++barrierCount}`;
  await t.call('POST', `/api/chat/channels/${general}/messages`, { token: tokens.a, body: { body } });
  await expect
    .poll(() => Object.values(sockets).every((s) => s.frames.some((f) => f.type === 'message' && f.data.body === body)))
    .toBe(true);
}

/** Clears the frames, runs an action, and returns who received which event types. */
async function whoReceives(action: () => Promise<unknown>): Promise<Record<string, string[]>> {
  for (const s of Object.values(sockets)) s.frames.length = 0;
  await action();
  await barrier();
  const seen: Record<string, string[]> = {};
  for (const [name, s] of Object.entries(sockets)) {
    seen[name] = s.frames.filter((f) => !(f.type === 'message' && String(f.data.body).startsWith('barrier'))).map((f) => f.type);
  }
  return seen;
}

beforeAll(async () => {
  t = await startTestServer();
  tokens = { a: await t.signIn(PRIYA), b: await t.signIn(MARCUS), c: await t.signIn(HANA) };
  sockets = { a: await connect(tokens.a), b: await connect(tokens.b), c: await connect(tokens.c) };
  const created = await t.call('POST', '/api/chat/channels', {
    token: tokens.a,
    body: { type: 'GROUP', name: 'Barrier', memberIds: [t.userId(MARCUS), t.userId(HANA)] },
  });
  general = created.body.data.id;
});
afterAll(async () => {
  for (const s of Object.values(sockets ?? {})) s.socket.terminate();
  await t.close();
});

describe('event stream authentication', () => {
  it.each([
    ['no token', async () => ''],
    ['a forged token', async () => 'eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJ4In0.c2lnbmF0dXJl'],
    [
      'a revoked token',
      async () => {
        await t.call('POST', '/auth/otp/request', { body: { email: AARON } });
        const code = (await t.call('GET', `/test/sign-in-code?email=${AARON}`)).body.code;
        const token = (await t.call('POST', '/auth/otp/verify', { body: { email: AARON, otp: code } })).body.token;
        await t.call('POST', '/auth/logout', { token });
        return encodeURIComponent(token);
      },
    ],
  ])('refuses %s with 401 before the upgrade', async (_label, makeToken) => {
    const token = await makeToken();
    expect(await upgradeStatus(`${t.server.url.replace(/^http/, 'ws')}/ws/chat?token=${token}`)).toBe(401);
  });

  it('closes the stream with 4401 when its token runs out', async () => {
    const token = await t.signIn(AARON);
    // Open the stream a little before the end of the token's life on the server's clock.
    t.clock.advance(TOKEN_LIFETIME_SECONDS * 1000 - 300);
    const listener = await connect(token);
    const closed = new Promise<number>((resolve) => listener.socket.on('close', (code) => resolve(code)));
    t.clock.advance(300);
    expect(await closed).toBe(4401);
    t.clock.advance(-TOKEN_LIFETIME_SECONDS * 1000);
  });

  it('closes the stream of a token that signs out', async () => {
    await t.call('POST', '/auth/otp/request', { body: { email: AARON } });
    const code = (await t.call('GET', `/test/sign-in-code?email=${AARON}`)).body.code;
    const token = (await t.call('POST', '/auth/otp/verify', { body: { email: AARON, otp: code } })).body.token;
    const listener = await connect(token);
    const closed = new Promise<number>((resolve) => listener.socket.on('close', (code) => resolve(code)));
    await t.call('POST', '/auth/logout', { token });
    expect(await closed).toBe(4401);
  });
});

describe('event stream origins', () => {
  const port = () => Number(new URL(t.server.url).port);
  it.each([
    ['the server’s own address (the built client in a browser tab)', () => t.server.url, 101],
    ['127.0.0.1 of the server’s port', () => `http://127.0.0.1:${port()}`, 101],
    ['a configured client origin', () => 'http://localhost:5173', 101],
    ['the desktop client', () => 'zelvo://app', 101],
    ['no origin (not a browser)', () => undefined, 101],
    ['another port of localhost', () => `http://localhost:${port() + 1}`, 403],
    ['our address as the prefix of another host', () => `http://localhost:${port()}.evil.example`, 403],
    ['https on our host and port', () => `https://localhost:${port()}`, 403],
    ['a foreign site', () => 'https://evil.example', 403],
    ['an opaque origin', () => 'null', 403],
  ])('from %s: %s', async (_label, origin, expected) => {
    const value = origin();
    const address = `${t.server.url.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(tokens.a)}`;
    expect(await upgradeStatus(address, value === undefined ? {} : { origin: value })).toBe(expected);
  });

  it('accepts the configured public address as its own origin', async () => {
    const behindProxy = await startTestServer({ publicUrl: 'https://chat.lumen.example' });
    try {
      const token = encodeURIComponent(await behindProxy.signIn(PRIYA));
      const address = `${behindProxy.server.url.replace(/^http/, 'ws')}/ws/chat?token=${token}`;
      expect(await upgradeStatus(address, { origin: 'https://chat.lumen.example' })).toBe(101);
      expect(await upgradeStatus(address, { origin: 'https://chat.lumen.example.evil.example' })).toBe(403);
    } finally {
      await behindProxy.close();
    }
  });
});

describe('event fan-out to the members concerned', () => {
  let group: string;

  it('channel_created reaches only the new group’s members', async () => {
    const seen = await whoReceives(async () => {
      const created = await t.call('POST', '/api/chat/channels', {
        token: tokens.a,
        body: { type: 'GROUP', name: 'Pair', memberIds: [t.userId(MARCUS)] },
      });
      group = created.body.data.id;
    });
    expect(seen).toEqual({ a: ['channel_created'], b: ['channel_created'], c: [] });
  });

  it('message, message_edited and message_deleted reach only the group’s members', async () => {
    let messageId = '';
    const seen = await whoReceives(async () => {
      const sent = await t.call('POST', `/api/chat/channels/${group}/messages`, { token: tokens.b, body: { body: 'hi' } });
      messageId = sent.body.data.id;
      await t.call('PATCH', `/api/chat/messages/${messageId}`, { token: tokens.b, body: { body: 'hi there' } });
      await t.call('DELETE', `/api/chat/messages/${messageId}`, { token: tokens.b });
    });
    const expected = ['message', 'message_edited', 'message_deleted'];
    expect(seen).toEqual({ a: expected, b: expected, c: [] });
    const deleted = sockets.a.frames.find((f) => f.type === 'message_deleted');
    expect(deleted?.data).toEqual({ id: messageId, channelId: group });
  });

  it('the message frame carries the record the client reads', async () => {
    for (const s of Object.values(sockets)) s.frames.length = 0;
    await t.call('POST', `/api/chat/channels/${group}/messages`, { token: tokens.a, body: { body: 'record check' } });
    await expect.poll(() => sockets.b.frames.length).toBe(1);
    expect(sockets.b.frames[0]).toEqual({
      type: 'message',
      data: {
        id: expect.any(String),
        channelId: group,
        author: { id: t.userId(PRIYA), fullName: 'Priya Nair', avatarUrl: null },
        body: 'record check',
        attachments: [],
        createdAt: expect.any(String),
        editedAt: null,
      },
    });
  });

  it('members_updated reaches a member just added and one just removed', async () => {
    const added = await whoReceives(() =>
      t.call('POST', `/api/chat/channels/${group}/members`, { token: tokens.a, body: { userIds: [t.userId(HANA)] } }),
    );
    expect(added).toEqual({ a: ['members_updated'], b: ['members_updated'], c: ['members_updated'] });

    const removed = await whoReceives(() =>
      t.call('DELETE', `/api/chat/channels/${group}/members/${t.userId(MARCUS)}`, { token: tokens.a }),
    );
    expect(removed).toEqual({ a: ['members_updated'], b: ['members_updated'], c: ['members_updated'] });

    const after = await whoReceives(() =>
      t.call('POST', `/api/chat/channels/${group}/messages`, { token: tokens.a, body: { body: 'without Marcus' } }),
    );
    expect(after).toEqual({ a: ['message'], b: [], c: ['message'] });
  });

  it('channel_updated reaches the members, and a direct message reaches its two people', async () => {
    const renamed = await whoReceives(() =>
      t.call('PATCH', `/api/chat/channels/${group}`, { token: tokens.a, body: { name: 'Renamed' } }),
    );
    expect(renamed).toEqual({ a: ['channel_updated'], b: [], c: ['channel_updated'] });

    const direct = await whoReceives(async () => {
      const dm = await t.call('POST', '/api/chat/channels', { token: tokens.b, body: { type: 'DIRECT', memberIds: [t.userId(HANA)] } });
      await t.call('POST', `/api/chat/channels/${dm.body.data.id}/messages`, { token: tokens.b, body: { body: 'psst' } });
    });
    // The seed already holds this direct message, so it is found, not created.
    expect(direct).toEqual({ a: [], b: ['message'], c: ['message'] });
  });
});

describe('a connection that goes quiet', () => {
  // Only the intervals are fake, so the sockets still talk for real between two ticks.
  let quiet: TestServer;
  let token: string;
  beforeAll(async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    quiet = await startTestServer();
    token = await quiet.signIn(PRIYA);
  });
  afterAll(async () => {
    await quiet.close();
    vi.useRealTimers();
  });

  it('gets a heartbeat event every 25 s that a page can read', async () => {
    const listener = await connect(token, quiet);
    const beats = () => listener.frames.filter((f) => f.type === 'heartbeat');
    vi.advanceTimersByTime(HEARTBEAT_INTERVAL_MS - 1);
    vi.advanceTimersByTime(1);
    await expect.poll(() => beats().length).toBe(1);
    vi.advanceTimersByTime(HEARTBEAT_INTERVAL_MS);
    await expect.poll(() => beats().length).toBe(2);
    expect(beats()[0]).toEqual({ type: 'heartbeat', data: { intervalMs: HEARTBEAT_INTERVAL_MS } });
    listener.socket.terminate();
  });

  it('terminates a client that misses a protocol ping and keeps one that answers', async () => {
    const answering = await connect(token, quiet);
    const silent = await connect(token, quiet, { autoPong: false });
    const pinged = (listener: Listener) => new Promise((resolve) => listener.socket.once('ping', resolve));
    const silentClosed = new Promise<number>((resolve) => silent.socket.once('close', resolve));
    let answeringClosed = false;
    answering.socket.once('close', () => (answeringClosed = true));

    const bothPinged = Promise.all([pinged(answering), pinged(silent)]);
    vi.advanceTimersByTime(PING_INTERVAL_MS);
    await bothPinged;
    // Frames are read in order: the server's answer to a ping sent after the pong means it has the pong.
    answering.socket.ping();
    await new Promise((resolve) => answering.socket.once('pong', resolve));

    const pingedAgain = pinged(answering);
    vi.advanceTimersByTime(PING_INTERVAL_MS);
    expect(await silentClosed).toBe(1006);
    await pingedAgain;
    expect(answeringClosed).toBe(false);
    answering.socket.terminate();
  });
});
