import Database from 'better-sqlite3';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { migrate } from '../src/db/migrations.js';
import { createServer } from '../src/server.js';
import { DANA, MARCUS, PRIYA, startTestServer, type Json, type TestServer } from './support/server.js';

// Message search across the conversations a member reads, and the message list's
// `around` and `after` cursors that open a conversation at a found message.

let t: TestServer;
let priya: string;
let marcus: string;
let lab: string;
let direct: string;

const search = (token: string, q: string, cursor?: string) =>
  t.call('GET', `/api/chat/search?q=${encodeURIComponent(q)}${cursor ? `&cursor=${cursor}` : ''}`, { token });
const bodies = (answer: Json): string[] => answer.body.data.map((result: Json) => result.message.body);
const post = async (token: string, channelId: string, body: Json) => {
  const answer = await t.call('POST', `/api/chat/channels/${channelId}/messages`, { token, body });
  expect(answer.status).toBe(201);
  return answer.body.data as Json;
};
const group = async (token: string, name: string, others: string[]) =>
  (await t.call('POST', '/api/chat/channels', { token, body: { type: 'GROUP', name, memberIds: others } })).body.data.id as string;

beforeAll(async () => {
  t = await startTestServer();
  [priya, marcus] = [await t.signIn(PRIYA), await t.signIn(MARCUS)];
  lab = await group(priya, 'Search Lab', [t.userId(MARCUS)]);
  direct = (await t.call('POST', '/api/chat/channels', { token: priya, body: { type: 'DIRECT', memberIds: [t.userId(MARCUS)] } })).body.data.id;
  await post(priya, lab, { body: 'The quokka budget review is on Friday' });
  await post(priya, lab, { body: 'Friday we review the budget for quokka' });
  await post(priya, lab, { body: 'quokkas everywhere' });
  await post(marcus, lab, { body: 'marcus says quokka hello' });
  const upload = await t.upload('/api/chat/attachments/upload', priya, { name: 'quokka-plan.txt', type: 'text/plain', bytes: 'plan' });
  await post(priya, lab, { body: 'see attached', attachments: [{ id: upload.body.data.id }] });
  await post(priya, direct, { body: 'quokka in private' });
});
afterAll(() => t.close());

describe('search', () => {
  it.each([
    ['a word, the last one a prefix while typing', 'quokka', ['quokka in private', 'see attached', 'marcus says quokka hello', 'quokkas everywhere', 'Friday we review the budget for quokka', 'The quokka budget review is on Friday']],
    ['a word ended by a space, whole', 'quokka ', ['quokka in private', 'see attached', 'marcus says quokka hello', 'Friday we review the budget for quokka', 'The quokka budget review is on Friday']],
    ['words in any order', 'budget QUOKKA ', ['Friday we review the budget for quokka', 'The quokka budget review is on Friday']],
    ['an exact phrase', '"quokka budget"', ['The quokka budget review is on Friday']],
    ['a phrase still being typed', '"quokka bud', ['The quokka budget review is on Friday']],
    ['a prefix', 'quokkas', ['quokkas everywhere']],
    ['a file name', 'plan.txt', ['see attached']],
    ['from: a member by first name', 'from:marcus quokka', ['marcus says quokka hello']],
    ['from: a member by e-mail, with no words', 'from:marcus@lumen.example in:"search lab"', ['marcus says quokka hello']],
    ['from:me', 'from:me quokka hello', []],
    ['from: nobody of the company', 'from:nobody quokka', []],
    ['in: a group by name', 'in:"Search Lab" private', []],
    ['in: a direct conversation by the other member', 'in:marcus quokka', ['quokka in private']],
    ['has:file', 'has:file quokka', ['see attached']],
    ['has:file alone, in one conversation', 'has:file in:"Search Lab"', ['see attached']],
    ['a has: this server doesn’t know is text', 'has:quokka', []],
    ['a filter’s own token typed is text', 'hasfile', []],
  ])('%s: %s', async (_, q, expected) => {
    const answer = await search(priya, q);
    expect(answer.status).toBe(200);
    expect(bodies(answer)).toEqual(expected);
  });

  it('answers each result with its conversation, author, time and a snippet whose matches are ranges of plain text', async () => {
    const answer = await search(priya, 'budget review ');
    const first = answer.body.data[0];
    expect(first.conversation).toEqual({ id: lab, type: 'GROUP', name: 'Search Lab', title: 'Search Lab', archived: false });
    expect(first.message).toMatchObject({ author: { fullName: 'Priya Nair' }, createdAt: expect.any(String), channelId: lab });
    const marked = (snippet: Json) => snippet.highlights.map((range: Json) => snippet.text.slice(range.start, range.end));
    expect(first.snippet.source).toBe('body');
    expect(marked(first.snippet)).toEqual(['review', 'budget']);
    const file = (await search(priya, 'plan.txt')).body.data[0];
    expect(file.snippet).toMatchObject({ source: 'files', text: 'quokka-plan.txt' });
    expect(marked(file.snippet)).toEqual(['plan.txt']);
    const inDirect = (await search(priya, 'private')).body.data[0];
    expect(inDirect.conversation).toMatchObject({ type: 'DIRECT', name: null, title: 'Marcus Lee' });
  });

  it('finds an archived conversation’s messages, marked archived', async () => {
    const archive = await group(priya, 'Old Wombats', [t.userId(MARCUS)]);
    await post(priya, archive, { body: 'wombat launch notes' });
    await t.call('PATCH', `/api/chat/channels/${archive}`, { token: priya, body: { archived: true } });
    const [found] = (await search(marcus, 'wombat')).body.data;
    expect(found.conversation).toMatchObject({ id: archive, archived: true });
  });

  it('never returns another company’s messages, nor those of a conversation the member has left', async () => {
    const db = t.server.ctx.db;
    const dana = t.userId(DANA);
    const birch = (db.prepare('SELECT company_id FROM users WHERE id = ?').get(dana) as { company_id: string }).company_id;
    db.prepare(`INSERT INTO channels (id, company_id, type, name, created_by, created_at) VALUES ('birch-room', ?, 'GROUP', 'Birch', ?, '2026-01-01')`).run(birch, dana);
    db.prepare(`INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES ('birch-room', ?, '2026-01-01')`).run(dana);
    db.prepare(`INSERT INTO messages (id, channel_id, author_id, body, created_at) VALUES ('birch-1', 'birch-room', ?, 'quokka numbat at Birch', '2026-01-01')`).run(dana);
    const left = await group(priya, 'Left Room', [t.userId(MARCUS)]);
    await post(priya, left, { body: 'numbat farewell' });
    expect((await t.call('DELETE', `/api/chat/channels/${left}/members/${t.userId(PRIYA)}`, { token: priya })).status).toBeLessThan(300);

    expect(bodies(await search(priya, 'numbat'))).toEqual([]);
    expect(bodies(await search(priya, 'in:birch-room numbat'))).toEqual([]);
    expect(bodies(await search(priya, `in:${left} numbat`))).toEqual([]);
    expect(bodies(await search(marcus, 'numbat'))).toEqual(['numbat farewell']);
    expect(bodies(await search(await t.signIn(DANA), 'numbat'))).toEqual(['quokka numbat at Birch']);
  });

  it('drops a deleted message, and finds an edited one by its new words only', async () => {
    const gone = await post(priya, lab, { body: 'platypus to delete' });
    const edited = await post(priya, lab, { body: 'echidna first draft' });
    await t.call('DELETE', `/api/chat/messages/${gone.id}`, { token: priya });
    await t.call('PATCH', `/api/chat/messages/${edited.id}`, { token: priya, body: { body: 'bilby final wording' } });
    expect(bodies(await search(priya, 'platypus'))).toEqual([]);
    expect(bodies(await search(priya, 'echidna'))).toEqual([]);
    expect(bodies(await search(priya, 'bilby'))).toEqual(['bilby final wording']);
  });

  it('pages newest first with a cursor', async () => {
    const pages = await group(priya, 'Pages', [t.userId(MARCUS)]);
    for (let n = 1; n <= 25; n += 1) await post(priya, pages, { body: `dingo ${n}` });
    const first = await search(priya, 'dingo');
    expect(bodies(first)).toEqual(Array.from({ length: 20 }, (_, i) => `dingo ${25 - i}`));
    const second = await search(priya, 'dingo', first.body.nextCursor);
    expect(bodies(second)).toEqual(['dingo 5', 'dingo 4', 'dingo 3', 'dingo 2', 'dingo 1']);
    expect(second.body.nextCursor).toBeNull();
  });

  it.each(['"', '*', 'quokka*', 'NEAR(quokka budget)', 'quokka NEAR budget', '(', 'quokka)', '-quokka', 'quokka:', 'body:quokka', '^quokka', 'quokka OR budget', 'NOT quokka', '{body}: quokka', "'", '\\', 'quokka"budget', 'in:', 'from:""', '""'])(
    'answers FTS syntax typed by a user without a 5xx: %s',
    async (q) => {
      const answer = await search(priya, q);
      expect([200, 400]).toContain(answer.status);
      expect(answer.body).toEqual(expect.any(Object));
    },
  );

  it.each([
    ['^quokka ', 5],
    ['-quokka ', 5],
    ['quokka NEAR budget', 0],
  ])('reads %s as text to find', async (q, count) => {
    expect((await search(priya, q)).body.data).toHaveLength(count);
  });

  it.each([
    ['', 'Type something to search for.'],
    ['   ', 'Type something to search for.'],
    ['(*)', 'Type a word to search for.'],
    ['x'.repeat(201), 'A search can be at most 200 characters.'],
    [Array.from({ length: 21 }, (_, i) => `w${i}`).join(' '), 'A search can have at most 20 words.'],
  ])('refuses %j with a text', async (q, error) => {
    const answer = await search(priya, q);
    expect(answer).toMatchObject({ status: 400, body: { error } });
  });

  it('refuses a missing query and a cursor that is no message of the member’s', async () => {
    expect((await t.call('GET', '/api/chat/search', { token: priya })).status).toBe(400);
    expect((await search(priya, 'quokka', 'birch-1')).body).toEqual({ error: 'cursor must be the nextCursor of an earlier search.' });
  });
});

describe('the message list around a message', () => {
  let long: string;
  const ids: string[] = [];
  const list = (query: string) => t.call('GET', `/api/chat/channels/${long}/messages?${query}`, { token: priya });
  const numbers = (answer: Json) => answer.body.data.map((message: Json) => Number(message.body.slice(1)));
  const range = (from: number, to: number) => Array.from({ length: to - from + 1 }, (_, i) => from + i);

  beforeAll(async () => {
    long = await group(priya, 'Long', [t.userId(MARCUS)]);
    for (let n = 1; n <= 120; n += 1) ids.push((await post(priya, long, { body: `n${n}` })).id);
  });

  it.each([
    ['the first message', 1, range(1, 50), false, true],
    ['a message in the middle', 60, range(35, 84), true, true],
    ['the last message', 120, range(95, 120), true, false],
  ])('around %s: the page holding it, saying whether there is more on either side', async (_, n, expected, hasOlder, hasNewer) => {
    const answer = await list(`around=${ids[n - 1]}`);
    expect(numbers(answer)).toEqual(expected);
    expect(answer.body).toMatchObject({ hasOlder, hasNewer });
  });

  it('pages newer with after= and older with before= from there', async () => {
    const newer = await list(`after=${ids[83]}`);
    expect(numbers(newer)).toEqual(range(85, 120));
    expect(newer.body.hasNewer).toBe(false);
    expect(numbers(await list(`after=${ids[9]}`))).toEqual(range(11, 60));
    expect((await list(`after=${ids[9]}`)).body.hasNewer).toBe(true);
    expect(numbers(await list(`before=${ids[34]}`))).toEqual(range(1, 34));
  });

  it.each([
    ['around=nope', 'around must be the id of a message in this conversation.'],
    ['after=nope', 'after must be the id of a message in this conversation.'],
    ['around=birch-1', 'around must be the id of a message in this conversation.'],
    ['before=x&around=y', 'Send one of before, after and around.'],
  ])('refuses %s', async (query, error) => {
    expect(await list(query)).toMatchObject({ status: 400, body: { error } });
  });
});

describe('capabilities', () => {
  it('names the extensions this server offers, and no posting limit on a server started without one', async () => {
    const answer = await t.call('GET', '/api/chat/capabilities', { token: priya });
    expect(answer.body.data).toMatchObject({
      search: true,
      messageAround: true,
      clientMessageId: true,
      heartbeat: true,
      accessLossClose: true,
      postingLimit: false,
    });
  });
});

describe('a database made before the index', () => {
  it('is indexed when it opens, and its messages and file names are found', async () => {
    const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-search-migrate-'));
    const db = new Database(path.join(dataDir, 'zelvo.sqlite'));
    migrate(db, 10);
    const at = '2026-01-05T10:00:00.000Z';
    db.exec(`
      INSERT INTO companies (id, name, modules, created_at) VALUES ('c1', 'Old Co', '["TEAM_CHAT"]', '${at}');
      INSERT INTO module_access (company_id, role, module) VALUES ('c1', 'USER', 'TEAM_CHAT');
      INSERT INTO users (id, company_id, email, full_name, role, created_at) VALUES ('u1', 'c1', 'ada@old.example', 'Ada', 'USER', '${at}');
      INSERT INTO channels (id, company_id, type, name, created_by, created_at) VALUES ('ch1', 'c1', 'GROUP', 'Team', 'u1', '${at}');
      INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES ('ch1', 'u1', '${at}');
      INSERT INTO messages (id, channel_id, author_id, body, created_at) VALUES ('m1', 'ch1', 'u1', 'kept from last year', '${at}'),
        ('m2', 'ch1', 'u1', NULL, '${at}');
      INSERT INTO blobs (id, company_id, owner_id, storage_name, size_bytes, mime_type, created_at) VALUES ('b1', 'c1', 'u1', 's1.pdf', 4, 'application/pdf', '${at}');
      INSERT INTO attachments (id, blob_id, company_id, file_name, origin, message_id, channel_id, shared_by, created_at)
        VALUES ('a1', 'b1', 'c1', 'Annual Report.pdf', 'chat', 'm2', 'ch1', 'u1', '${at}');
    `);
    db.close();
    const server = createServer({ dataDir, port: 0, seed: false, testMode: true, log: () => undefined });
    await server.listen();
    try {
      const json = (response: Response) => response.json() as Promise<Json>;
      const send = (route: string, body: Json) =>
        fetch(`${server.url}${route}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
      await send('/auth/otp/request', { email: 'ada@old.example' });
      const { token } = await json(await send('/auth/otp/verify', { email: 'ada@old.example', otp: server.ctx.otp.lastCode('ada@old.example') }));
      const find = async (q: string) =>
        (await json(await fetch(`${server.url}/api/chat/search?q=${encodeURIComponent(q)}`, { headers: { authorization: `Bearer ${token}` } }))).data.map(
          (result: Json) => result.message.id,
        );
      expect(await find('last year')).toEqual(['m1']);
      expect(await find('annual rep')).toEqual(['m2']);
    } finally {
      await server.close();
      fs.rmSync(dataDir, { recursive: true, force: true });
    }
  });
});
