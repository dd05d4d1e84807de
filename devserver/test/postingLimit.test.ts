import { randomUUID } from 'node:crypto';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { parsePostingRate } from '../src/chat/postingLimit.js';
import { MARCUS, PRIYA, startTestServer, type TestServer } from './support/server.js';

// How fast one member may post: a burst, then a steady rate, on the server's clock.

let t: TestServer;
let group: string;
beforeAll(async () => {
  // The default rate (30 in 10 s): undefined lets the server choose.
  t = await startTestServer({ postingRate: undefined });
  group = (
    await t.call('POST', '/api/chat/channels', { token: await t.signIn(PRIYA), body: { type: 'GROUP', name: 'Flood', memberIds: [t.userId(MARCUS)] } })
  ).body.data.id;
});
afterAll(() => t.close());

const post = async (email: string, body = 'hello', clientMessageId?: string) =>
  t.call('POST', `/api/chat/channels/${group}/messages`, { token: await t.signIn(email), body: { body, clientMessageId } });

describe('the posting limit', () => {
  it('lets a member post a burst of 30, then answers 429 with Retry-After in whole seconds, for that member only', async () => {
    const statuses = [];
    for (let n = 0; n < 30; n++) statuses.push((await post(PRIYA, `burst ${n}`)).status);
    expect(statuses).toEqual(Array(30).fill(201));

    const refused = await post(PRIYA, 'one too many');
    expect([refused.status, refused.headers.get('retry-after'), refused.body.error]).toEqual([
      429,
      '1',
      'You’re sending messages too fast. Try again in 1 s.',
    ]);
    expect((await post(MARCUS)).status).toBe(201);
    const listed = (await t.call('GET', `/api/chat/channels/${group}/messages`, { token: await t.signIn(MARCUS) })).body.data;
    expect(listed.map((m: { body: string }) => m.body)).not.toContain('one too many');
  });

  it('refills at the steady rate (3 a second), and fully after 10 s', async () => {
    t.clock.advance(1000);
    const afterASecond = [];
    for (let n = 0; n < 4; n++) afterASecond.push((await post(PRIYA)).status);
    expect(afterASecond).toEqual([201, 201, 201, 429]);
    t.clock.advance(10_000);
    const statuses = [];
    for (let n = 0; n < 31; n++) statuses.push((await post(PRIYA)).status);
    expect(statuses).toEqual([...Array(30).fill(201), 429]);
  });

  it('answers a repeat of a stored post while the member is held back, without counting it', async () => {
    t.clock.advance(10_000);
    const id = randomUUID();
    expect((await post(PRIYA, 'once', id)).status).toBe(201);
    for (let n = 0; n < 29; n++) await post(PRIYA);
    expect((await post(PRIYA)).status).toBe(429);
    const repeat = await post(PRIYA, 'once', id);
    expect([repeat.status, repeat.body.data.body]).toEqual([200, 'once']);
  });

  it('counts a share as one post per conversation it reaches, and refuses a share beyond what is left without sending any of it', async () => {
    t.clock.advance(10_000);
    const marcus = await t.signIn(MARCUS);
    const upload = await t.upload('/api/chat/library/upload', marcus, { name: 'notes.txt', type: 'text/plain', bytes: 'notes' });
    const channels = (await t.call('GET', '/api/chat/channels', { token: marcus })).body.data.map((channel: { id: string }) => channel.id);
    expect(channels.length).toBeGreaterThanOrEqual(4);
    for (let n = 0; n < 27; n++) expect((await post(MARCUS)).status).toBe(201);
    const share = (targets: string[]) =>
      t.call('POST', `/api/chat/attachments/${upload.body.data.id}/share`, { token: marcus, body: { channelIds: targets } });
    const refused = await share(channels.slice(0, 4));
    expect([refused.status, refused.headers.get('retry-after')]).toEqual([429, '1']);
    expect((await share(channels.slice(0, 3))).status).toBe(200);
    expect((await post(MARCUS)).status).toBe(429);
  });

  it.each([
    [{ burst: 2, seconds: 10 }, 0, '5'],
    [{ burst: 2, seconds: 10 }, 2500, '3'],
    [{ burst: 1, seconds: 60 }, 0, '60'],
  ])('with %j, %i ms after the bucket ran dry, says to wait %s s', async (rate, later, wait) => {
    const limited = await startTestServer({ postingRate: rate });
    try {
      const token = await limited.signIn(PRIYA);
      const general = (limited.server.ctx.db.prepare("SELECT id FROM channels WHERE name = 'General'").get() as { id: string }).id;
      const send = () => limited.call('POST', `/api/chat/channels/${general}/messages`, { token, body: { body: 'hi' } });
      for (let n = 0; n < rate.burst; n++) expect((await send()).status).toBe(201);
      limited.clock.advance(later);
      const refused = await send();
      expect([refused.status, refused.headers.get('retry-after')]).toEqual([429, wait]);
    } finally {
      await limited.close();
    }
  });

  it.each([
    ['30/10', { burst: 30, seconds: 10 }],
    ['5/0.5', { burst: 5, seconds: 0.5 }],
    ['off', null],
    ['0/10', undefined],
    ['30/0', undefined],
    ['30', undefined],
    ['-1/10', undefined],
    ['many/10', undefined],
  ])('reads the setting %j as %j', (text, rate) => {
    expect(parsePostingRate(text)).toEqual(rate);
  });
});
