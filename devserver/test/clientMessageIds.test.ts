import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it, vi } from 'vitest';
import { MARCUS, PRIYA, startTestServer, type Json, type TestServer } from './support/server.js';

// A client that lost the answer to its post sends the same message again under
// the id it gave it; the server must store and announce it once.

let t: TestServer;
let priya: string;
let marcus: string;
let channelId: string;

beforeAll(async () => {
  t = await startTestServer();
  [priya, marcus] = [await t.signIn(PRIYA), await t.signIn(MARCUS)];
  const created = await t.call('POST', '/api/chat/channels', {
    token: priya,
    body: { type: 'GROUP', name: 'Retries', memberIds: [t.userId(MARCUS)] },
  });
  channelId = created.body.data.id;
});
afterAll(() => t.close());

const post = (token: string, body: Json) => t.call('POST', `/api/chat/channels/${channelId}/messages`, { token, body });
const rowsWith = (clientMessageId: string) =>
  t.server.ctx.db.prepare('SELECT author_id FROM messages WHERE client_message_id = ?').all(clientMessageId) as { author_id: string }[];

/** The `message` events emitted while `run` runs, by the ids of the messages they carry. */
async function messageEventsDuring(run: () => Promise<unknown>): Promise<string[]> {
  const emit = vi.spyOn(t.server.ctx, 'emit');
  try {
    await run();
    return emit.mock.calls.filter(([, type]) => type === 'message').map(([, , data]) => (data as { id: string }).id);
  } finally {
    emit.mockRestore();
  }
}

describe('a message posted again under the same client id', () => {
  it('is stored and announced once, the repeat answered 200 with the stored message', async () => {
    const clientMessageId = randomUUID();
    let first: Json;
    let again: Json;
    const events = await messageEventsDuring(async () => {
      first = await post(priya, { body: 'Deploy at five', clientMessageId });
      again = await post(priya, { body: 'Deploy at five', clientMessageId });
    });
    expect(first.status).toBe(201);
    expect(first.body.data).toMatchObject({ body: 'Deploy at five', clientMessageId });
    expect(again.status).toBe(200);
    expect(again.body.data).toEqual(first.body.data);
    expect(events).toEqual([first.body.data.id]);
    expect(rowsWith(clientMessageId)).toHaveLength(1);
  });

  it('is stored once when the posts arrive together', async () => {
    const clientMessageId = randomUUID();
    let answers: Json[] = [];
    const events = await messageEventsDuring(async () => {
      answers = await Promise.all(Array.from({ length: 5 }, () => post(priya, { body: 'Together', clientMessageId })));
    });
    expect(answers.map((answer) => answer.status).sort()).toEqual([200, 200, 200, 200, 201]);
    expect(new Set(answers.map((answer) => answer.body.data.id)).size).toBe(1);
    expect(events).toHaveLength(1);
    expect(rowsWith(clientMessageId)).toHaveLength(1);
  });

  it('with its attachment already moved into the stored message, is still the stored message', async () => {
    const clientMessageId = randomUUID();
    const uploaded = await t.upload('/api/chat/attachments/upload', priya, { name: 'notes.txt', type: 'text/plain', bytes: 'minutes' });
    expect(uploaded.status).toBe(201);
    const attachments = [{ id: uploaded.body.data.id }];
    const first = await post(priya, { attachments, clientMessageId });
    const again = await post(priya, { attachments, clientMessageId });
    expect([first.status, again.status]).toEqual([201, 200]);
    expect(again.body.data.id).toBe(first.body.data.id);
    expect(again.body.data.attachments).toHaveLength(1);
  });

  it('from another sender is a message of its own', async () => {
    const clientMessageId = randomUUID();
    const mine = await post(priya, { body: 'Same id', clientMessageId });
    const theirs = await post(marcus, { body: 'Same id', clientMessageId });
    expect([mine.status, theirs.status]).toEqual([201, 201]);
    expect(theirs.body.data.id).not.toBe(mine.body.data.id);
    expect(rowsWith(clientMessageId).map((row) => row.author_id).sort()).toEqual([t.userId(PRIYA), t.userId(MARCUS)].sort());
  });

  it('appears in the conversation page with its client id; a message without one has no such field', async () => {
    const clientMessageId = randomUUID();
    await post(priya, { body: 'With an id', clientMessageId });
    await post(priya, { body: 'Without an id' });
    const page = (await t.call('GET', `/api/chat/channels/${channelId}/messages`, { token: marcus })).body.data as Json[];
    expect(page.find((message) => message.body === 'With an id').clientMessageId).toBe(clientMessageId);
    expect(page.find((message) => message.body === 'Without an id')).not.toHaveProperty('clientMessageId');
  });

  it.each([['not-a-uuid'], [42], ['']])('refuses the client id %j', async (clientMessageId) => {
    const answer = await post(priya, { body: 'Bad id', clientMessageId });
    expect(answer.status).toBe(400);
    expect(answer.body.error).toBe('clientMessageId must be a UUID.');
  });
});
