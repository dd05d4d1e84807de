import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { CHAT_REFUSAL } from '../src/auth/access.js';
import { AARON, DIEGO, EMMA, HANA, MARCUS, PRIYA, startTestServer, type Json, type TestServer } from './support/server.js';

// A member who may no longer read the chat loses their open event streams at once, as REST
// answers them 403 (or 401) from that moment.

let t: TestServer;
let aaron: string;
let general: string;
beforeAll(async () => {
  t = await startTestServer();
  aaron = await t.signIn(AARON);
  general = (t.server.ctx.db.prepare("SELECT id FROM channels WHERE name = 'General'").get() as { id: string }).id;
});
afterAll(() => t.close());

interface Stream {
  frames: Json[];
  closed: Promise<{ code: number; reason: string }>;
  socket: WebSocket;
}

async function openStream(token: string): Promise<Stream> {
  const socket = new WebSocket(`${t.server.url.replace(/^http/, 'ws')}/ws/chat?token=${encodeURIComponent(token)}`);
  const frames: Json[] = [];
  socket.on('message', (raw) => frames.push(JSON.parse(String(raw))));
  const closed = new Promise<{ code: number; reason: string }>((resolve) => socket.on('close', (code, reason) => resolve({ code, reason: String(reason) })));
  await new Promise((resolve, reject) => socket.once('open', resolve).once('error', reject));
  return { frames, closed, socket };
}

/** Posts into General and waits until `witness` has it, so anything sent to others before has arrived too. */
async function postToGeneral(body: string, witness: Stream) {
  const author = await t.signIn(PRIYA);
  expect((await t.call('POST', `/api/chat/channels/${general}/messages`, { token: author, body: { body } })).status).toBe(201);
  await expect.poll(() => witness.frames.some((f) => f.type === 'message' && f.data.body === body)).toBe(true);
}

const member = (email: string) => `/api/company/members/${t.userId(email)}`;

describe('losing the chat closes what is open', () => {
  it.each([
    [
      'a role without the chat module',
      DIEGO,
      () => t.call('PATCH', `${member(DIEGO)}/role`, { token: aaron, body: { role: 'OJT_TRAINEE' } }),
      4403,
      CHAT_REFUSAL,
      403,
    ],
    [
      'the chat module turned off for the member’s role',
      EMMA,
      () => t.call('PUT', '/api/company/module-access', { token: aaron, body: { access: [{ role: 'HR_MANAGER', module: 'TEAM_CHAT', allowed: false }] } }),
      4403,
      CHAT_REFUSAL,
      403,
    ],
    ['a removal from the company', HANA, () => t.call('POST', `${member(HANA)}/remove`, { token: aaron, body: {} }), 4403, 'You were removed from the company.', 401],
    ['a logout', MARCUS, async (token: string) => t.call('POST', '/auth/logout', { token }), 4401, 'Signed out', 401],
  ])('%s closes every stream of the member at once, and the next message reaches none of them', async (_label, email, change, code, reason, restStatus) => {
    const token = await t.signIn(email);
    const streams = [await openStream(token), await openStream(token)];
    const witness = await openStream(await t.signIn(PRIYA));
    expect((await change(token)).status).toBe(200);
    expect(await Promise.all(streams.map((stream) => stream.closed))).toEqual([
      { code, reason },
      { code, reason },
    ]);
    await postToGeneral(`after ${email} lost the chat`, witness);
    expect(streams.flatMap((stream) => stream.frames.filter((f) => f.type === 'message'))).toEqual([]);
    expect((await t.call('GET', '/api/chat/channels', { token })).status).toBe(restStatus);
    witness.socket.terminate();
  });

  it('a role change that keeps the chat leaves the stream open', async () => {
    const priya = await openStream(await t.signIn(PRIYA));
    expect((await t.call('PATCH', `${member(PRIYA)}/role`, { token: aaron, body: { role: 'PROJECT_MANAGER' } })).status).toBe(200);
    await postToGeneral('still here', priya);
    expect(priya.socket.readyState).toBe(WebSocket.OPEN);
    priya.socket.terminate();
  });
});
