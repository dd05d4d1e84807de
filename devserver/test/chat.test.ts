import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { PAGE_SIZE } from '../src/chat/records.js';
import { DANA, DIEGO, EMMA, HANA, MARCUS, PRIYA, startTestServer, type TestServer, type Json } from './support/server.js';

let t: TestServer;
let priya: string;
let marcus: string;
let hana: string;

beforeAll(async () => {
  t = await startTestServer();
  [priya, marcus, hana] = [await t.signIn(PRIYA), await t.signIn(MARCUS), await t.signIn(HANA)];
});
afterAll(() => t.close());

async function createGroup(token: string, name: string, members: string[]): Promise<string> {
  const created = await t.call('POST', '/api/chat/channels', {
    token,
    body: { type: 'GROUP', name, memberIds: members.map((email) => t.userId(email)) },
  });
  expect(created.status).toBe(201);
  return created.body.data.id;
}

async function channelOf(token: string, channelId: string, archived = false) {
  const list = await t.call('GET', `/api/chat/channels${archived ? '?archived=true' : ''}`, { token });
  return (list.body.data as Json[]).find((c) => c.id === channelId);
}

async function send(token: string, channelId: string, body: string) {
  return t.call('POST', `/api/chat/channels/${channelId}/messages`, { token, body: { body } });
}

describe('conversations', () => {
  it('returns the existing direct message instead of a second one, from either side', async () => {
    const first = await t.call('POST', '/api/chat/channels', { token: priya, body: { type: 'DIRECT', memberIds: [t.userId(EMMA)] } });
    const emma = await t.signIn(EMMA);
    const again = await t.call('POST', '/api/chat/channels', {
      token: emma,
      body: { type: 'DIRECT', memberIds: [t.userId(PRIYA), t.userId(EMMA)] },
    });
    expect(first.status).toBe(201);
    expect(again.status).toBe(200);
    expect(again.body.data.id).toBe(first.body.data.id);
    const directs = (await t.call('GET', '/api/chat/channels', { token: emma })).body.data.filter(
      (c: Json) => c.type === 'DIRECT' && c.members.some((m: Json) => m.id === t.userId(PRIYA)),
    );
    expect(directs).toHaveLength(1);
  });

  it.each([
    [{ type: 'DIRECT', memberIds: [] }, 'A direct message is with exactly one other person.'],
    [{ type: 'GROUP', name: '   ', memberIds: ['x'] }, null],
    [{ type: 'GROUP', name: 'Ghosts', memberIds: ['no-such-user'] }, 'Some of the chosen people aren’t in your company.'],
    [{ type: 'CHANNEL', memberIds: [] }, 'type must be one of DIRECT, GROUP.'],
  ])('refuses to create %j', async (body, message) => {
    const answer = await t.call('POST', '/api/chat/channels', { token: priya, body });
    expect(answer.status).toBe(400);
    if (message) expect(answer.body.error).toBe(message);
    else expect(answer.body.error).toEqual(expect.any(String));
  });

  it('keeps other companies out: no direct message across companies, no reading their groups', async () => {
    const dana = await t.signIn(DANA);
    const crossing = await t.call('POST', '/api/chat/channels', { token: dana, body: { type: 'DIRECT', memberIds: [t.userId(PRIYA)] } });
    expect(crossing.status).toBe(400);
    const group = await createGroup(priya, 'Lumen only', [MARCUS]);
    for (const [method, route] of [
      ['GET', `/api/chat/channels/${group}/messages`],
      ['POST', `/api/chat/channels/${group}/read`],
      ['PATCH', `/api/chat/channels/${group}`],
    ] as const) {
      expect((await t.call(method, route, { token: dana, body: method === 'GET' ? undefined : { name: 'x' } })).status).toBe(404);
    }
    expect((await t.call('GET', '/api/chat/users', { token: dana })).body.data.map((u: Json) => u.email)).not.toContain(PRIYA);
  });
});

describe('group admin rights', () => {
  it('lets only group admins rename, manage members and archive; anyone may leave', async () => {
    const group = await createGroup(priya, 'Design', [MARCUS, HANA]);

    const notAdmin = await t.call('PATCH', `/api/chat/channels/${group}`, { token: marcus, body: { name: 'Mine now' } });
    expect(notAdmin.status).toBe(403);
    expect((await t.call('DELETE', `/api/chat/channels/${group}/members/${t.userId(HANA)}`, { token: marcus })).status).toBe(403);
    expect((await t.call('PATCH', `/api/chat/channels/${group}/members/${t.userId(HANA)}`, { token: marcus, body: { isAdmin: true } })).status).toBe(403);

    expect((await t.call('PATCH', `/api/chat/channels/${group}/members/${t.userId(MARCUS)}`, { token: priya, body: { isAdmin: true } })).status).toBe(200);
    expect((await t.call('PATCH', `/api/chat/channels/${group}`, { token: marcus, body: { name: 'Design Crew' } })).status).toBe(200);
    const record = await channelOf(hana, group);
    expect(record.name).toBe('Design Crew');
    expect(record.isAdmin).toBe(false);
    expect(record.members.filter((m: Json) => m.isAdmin).map((m: Json) => m.id).sort()).toEqual([t.userId(PRIYA), t.userId(MARCUS)].sort());

    // A member may leave without being an admin.
    expect((await t.call('DELETE', `/api/chat/channels/${group}/members/${t.userId(HANA)}`, { token: hana })).status).toBe(200);
    expect(await channelOf(hana, group)).toBeUndefined();
  });

  it('never leaves a group without an admin', async () => {
    const group = await createGroup(priya, 'Solo admin', [MARCUS]);
    const demote = await t.call('PATCH', `/api/chat/channels/${group}/members/${t.userId(PRIYA)}`, { token: priya, body: { isAdmin: false } });
    expect(demote.status).toBe(409);
    expect(demote.body.error).toBe('A group needs at least one admin.');
    // When the only admin leaves, the longest-standing member takes over.
    await t.call('DELETE', `/api/chat/channels/${group}/members/${t.userId(PRIYA)}`, { token: priya });
    expect((await channelOf(marcus, group)).isAdmin).toBe(true);
  });

  it('moves an archived group to the archived list, freezes it, and restores it', async () => {
    const group = await createGroup(priya, 'Old project', [MARCUS]);
    expect((await t.call('PATCH', `/api/chat/channels/${group}`, { token: priya, body: { archived: true } })).status).toBe(200);
    expect(await channelOf(marcus, group)).toBeUndefined();
    expect((await channelOf(marcus, group, true)).archivedAt).toEqual(expect.any(String));

    const blocked = await send(marcus, group, 'anyone?');
    expect(blocked.status).toBe(403);
    expect((await t.call('PATCH', `/api/chat/channels/${group}`, { token: priya, body: { name: 'Renamed' } })).status).toBe(403);

    await t.call('PATCH', `/api/chat/channels/${group}`, { token: priya, body: { archived: false } });
    expect((await channelOf(marcus, group)).archivedAt).toBeNull();
    expect((await send(marcus, group, 'back again')).status).toBe(201);
  });

  it('refuses group settings on a direct message', async () => {
    const dm = await t.call('POST', '/api/chat/channels', { token: priya, body: { type: 'DIRECT', memberIds: [t.userId(DIEGO)] } });
    const rename = await t.call('PATCH', `/api/chat/channels/${dm.body.data.id}`, { token: priya, body: { name: 'Nope' } });
    expect(rename.status).toBe(403);
  });
});

describe('messages', () => {
  it('pages back with before: newest page first, each page oldest first', async () => {
    const group = await createGroup(priya, 'Paging', [MARCUS]);
    const total = PAGE_SIZE * 2 + 7;
    for (let n = 1; n <= total; n++) await send(n % 2 ? priya : marcus, group, `message ${n}`);

    const bodies = async (query = '') =>
      ((await t.call('GET', `/api/chat/channels/${group}/messages${query}`, { token: marcus })).body.data as Json[]).map((m) => m);
    const newest = await bodies();
    expect(newest.map((m) => m.body)).toEqual(Array.from({ length: PAGE_SIZE }, (_, i) => `message ${total - PAGE_SIZE + 1 + i}`));
    const older = await bodies(`?before=${encodeURIComponent(newest[0].id)}`);
    expect(older.map((m) => m.body)).toEqual(Array.from({ length: PAGE_SIZE }, (_, i) => `message ${total - 2 * PAGE_SIZE + 1 + i}`));
    const oldest = await bodies(`?before=${encodeURIComponent(older[0].id)}`);
    expect(oldest.map((m) => m.body)).toEqual(Array.from({ length: 7 }, (_, i) => `message ${i + 1}`));
    expect(await bodies(`?before=${encodeURIComponent(oldest[0].id)}`)).toEqual([]);
  });

  it('refuses a cursor from another conversation', async () => {
    const a = await createGroup(priya, 'Cursor A', [MARCUS]);
    const b = await createGroup(priya, 'Cursor B', [MARCUS]);
    const foreign = (await send(priya, b, 'in b')).body.data.id;
    const answer = await t.call('GET', `/api/chat/channels/${a}/messages?before=${foreign}`, { token: priya });
    expect(answer.status).toBe(400);
  });

  it('lets only the author edit or delete a message', async () => {
    const group = await createGroup(priya, 'Authorship', [MARCUS]);
    const message = (await send(priya, group, 'original')).body.data;

    const othersEdit = await t.call('PATCH', `/api/chat/messages/${message.id}`, { token: marcus, body: { body: 'hijack' } });
    const othersDelete = await t.call('DELETE', `/api/chat/messages/${message.id}`, { token: marcus });
    const outsider = await t.call('PATCH', `/api/chat/messages/${message.id}`, { token: hana, body: { body: 'hijack' } });
    expect([othersEdit.status, othersDelete.status, outsider.status]).toEqual([403, 403, 404]);
    expect(othersEdit.body.error).toBe('You can only edit your own messages.');

    const edited = await t.call('PATCH', `/api/chat/messages/${message.id}`, { token: priya, body: { body: '  fixed  ' } });
    expect(edited.body.data).toMatchObject({ body: 'fixed', editedAt: expect.any(String) });
    expect((await t.call('DELETE', `/api/chat/messages/${message.id}`, { token: priya })).status).toBe(200);
    const left = (await t.call('GET', `/api/chat/channels/${group}/messages`, { token: marcus })).body.data;
    expect(left).toEqual([]);
  });

  it('refuses an empty message and attachments that are not the sender’s fresh uploads', async () => {
    const group = await createGroup(priya, 'Empty', [MARCUS]);
    const empty = await t.call('POST', `/api/chat/channels/${group}/messages`, { token: priya, body: { body: '   ' } });
    expect(empty.body.error).toBe('Write a message or attach a file.');
    const upload = await t.upload('/api/chat/attachments/upload', marcus, { name: 'a.txt', type: 'text/plain', bytes: 'hello' });
    const stolen = await t.call('POST', `/api/chat/channels/${group}/messages`, {
      token: priya,
      body: { attachments: [upload.body.data] },
    });
    expect(stolen.status).toBe(400);
    const own = await t.call('POST', `/api/chat/channels/${group}/messages`, { token: marcus, body: { attachments: [upload.body.data] } });
    expect(own.status).toBe(201);
    expect(own.body.data.attachments).toEqual([expect.objectContaining({ id: upload.body.data.id, fileName: 'a.txt' })]);
    const twice = await t.call('POST', `/api/chat/channels/${group}/messages`, { token: marcus, body: { attachments: [upload.body.data] } });
    expect(twice.status).toBe(400);
  });
});

describe('unread counts and read marking', () => {
  it('counts other people’s messages per member until the conversation is marked read', async () => {
    const group = await createGroup(priya, 'Unread', [MARCUS, HANA]);
    await send(priya, group, 'one');
    await send(priya, group, 'two');
    await send(marcus, group, 'three');

    const counts = async () =>
      Promise.all([priya, marcus, hana].map(async (token) => (await channelOf(token, group)).unreadCount));
    // Writing marks the writer's view read, so Marcus has nothing unread after his own message.
    expect(await counts()).toEqual([1, 0, 3]);
    expect((await channelOf(hana, group)).lastMessage).toMatchObject({ body: 'three', author: { fullName: 'Marcus Lee' } });

    expect((await t.call('POST', `/api/chat/channels/${group}/read`, { token: hana, body: {} })).status).toBe(200);
    expect(await counts()).toEqual([1, 0, 0]);
    await send(marcus, group, 'four');
    expect(await counts()).toEqual([2, 0, 1]);
  });

  it('lists active conversations by latest activity', async () => {
    const older = await createGroup(hana, 'Older', [PRIYA]);
    const newer = await createGroup(hana, 'Newer', [PRIYA]);
    await send(hana, newer, 'x');
    await send(hana, older, 'y');
    const ids = (await t.call('GET', '/api/chat/channels', { token: hana })).body.data.map((c: Json) => c.id);
    expect(ids.indexOf(older)).toBeLessThan(ids.indexOf(newer));
    expect(ids[0]).toBe(older);
  });
});
