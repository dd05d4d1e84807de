// Message search over a large company: the demo company grown to 1,000,000
// messages in 2,000 conversations, written straight into SQLite (one
// transaction) in the layout from before the full-text index. Then:
//
//   build:   the migration that adds the index, timed, and the database's size
//            without and with it;
//   search:  the chat server's answer to GET /api/chat/search for one word, a
//            phrase and a from: query, as Priya (a member of about half the
//            conversations), median and p99 over the runs;
//   LIKE:    beside each, the same page read by a plain `body LIKE '%…%'` scan
//            of the messages table (same conversations, newest first, same page
//            size), timed in SQLite itself, so it is spared HTTP and records.
//
//   npm run search -w bench [-- --messages 1000000 --conversations 2000 --runs 200 --like-runs 20 --keep <dir>]
import Database from 'better-sqlite3';
import { randomUUID } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { parseArgs } from 'node:util';
import { SEARCH_PAGE_SIZE } from '../devserver/src/chat/search.ts';
import { migrate } from '../devserver/src/db/migrations.ts';
import { createServer } from '../devserver/src/server.ts';

const { values } = parseArgs({
  options: {
    messages: { type: 'string', default: '1000000' },
    conversations: { type: 'string', default: '2000' },
    runs: { type: 'string', default: '200' },
    'like-runs': { type: 'string', default: '20' },
    /** Keeps the built data folder there, for looking into afterwards. */
    keep: { type: 'string' },
  },
});
const MESSAGES = Number(values.messages);
const CONVERSATIONS = Number(values.conversations);
const RUNS = Number(values.runs);
const LIKE_RUNS = Number(values['like-runs']);
/** The layout just before the full-text index. */
const BEFORE_INDEX = 10;
const SEARCHER = 'priya@lumen.example';

/** A fixed pseudo-random sequence, so every run builds the same company. */
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let mixed = state;
    mixed = Math.imul(mixed ^ (mixed >>> 15), mixed | 1);
    mixed ^= mixed + Math.imul(mixed ^ (mixed >>> 7), mixed | 61);
    return ((mixed ^ (mixed >>> 14)) >>> 0) / 4294967296;
  };
}
const next = random(20261216);
const pick = <T,>(list: readonly T[]): T => list[Math.floor(next() * list.length)]!;

/** 5,000 made-up words, drawn by rank the way words in text are (Zipf: the r-th as often as 1/r). */
const SYLLABLES = ['ka', 'lo', 'mi', 're', 'tu', 'san', 'vel', 'dor', 'pi', 'qua', 'ben', 'sho', 'ra', 'lin', 'ext', 'mo'];
const VOCABULARY = Array.from({ length: 5000 }, (_, rank) => {
  let word = '';
  for (let n = rank + 1; n > 0; n = Math.floor(n / SYLLABLES.length)) word += SYLLABLES[n % SYLLABLES.length];
  return word;
});
const CUMULATIVE = (() => {
  let sum = 0;
  return VOCABULARY.map((_, rank) => (sum += 1 / (rank + 1)));
})();
function word(): string {
  const target = next() * CUMULATIVE.at(-1)!;
  let low = 0;
  let high = CUMULATIVE.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (CUMULATIVE[middle]! < target) low = middle + 1;
    else high = middle;
  }
  return VOCABULARY[low]!;
}

const fileSize = (file: string) => fs.statSync(file).size + (fs.existsSync(`${file}-wal`) ? fs.statSync(`${file}-wal`).size : 0);
const megabytes = (bytes: number) => (bytes / 1024 / 1024).toFixed(1);

function percentiles(samples: number[]): { median: number; p99: number } {
  const sorted = [...samples].sort((a, b) => a - b);
  const at = (q: number) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)]!;
  return { median: at(0.5), p99: at(0.99) };
}

/** The demo company, as a new server seeds it, taken back to the layout before the index. */
async function seededDatabase(dataDir: string): Promise<void> {
  const server = createServer({ dataDir, port: 0, testMode: true, libreOffice: null, log: () => undefined, postingRate: null });
  await server.close();
  const db = new Database(path.join(dataDir, 'zelvo.sqlite'));
  db.exec(`
    DROP TRIGGER message_search_insert; DROP TRIGGER message_search_edit; DROP TRIGGER message_search_delete;
    DROP TRIGGER message_search_file_added; DROP TRIGGER message_search_file_moved; DROP TRIGGER message_search_file_removed;
    DROP VIEW message_search_source; DROP TABLE message_search;
  `);
  db.pragma(`user_version = ${BEFORE_INDEX}`);
  db.close();
}

/** Grows the company to the conversations and messages asked for, written in one transaction. */
function grow(db: Database.Database): void {
  const members = db
    .prepare("SELECT u.id FROM users u JOIN companies c ON c.id = u.company_id WHERE u.email LIKE '%@lumen.example' AND u.removed_at IS NULL")
    .pluck()
    .all() as string[];
  const companyId = db.prepare('SELECT company_id FROM users WHERE email = ?').pluck().get(SEARCHER) as string;
  const existing = db.prepare('SELECT id FROM channels WHERE company_id = ?').pluck().all(companyId) as string[];
  const start = Date.parse('2025-12-16T00:00:00.000Z');
  db.transaction(() => {
    const addChannel = db.prepare("INSERT INTO channels (id, company_id, type, name, created_by, created_at) VALUES (?, ?, 'GROUP', ?, ?, ?)");
    const addMember = db.prepare('INSERT INTO channel_members (channel_id, user_id, joined_at) VALUES (?, ?, ?)');
    const conversations: { id: string; members: string[] }[] = existing.map((id) => ({
      id,
      members: db.prepare('SELECT user_id FROM channel_members WHERE channel_id = ?').pluck().all(id) as string[],
    }));
    for (let n = conversations.length; n < CONVERSATIONS; n += 1) {
      const id = randomUUID();
      const chosen = members.filter(() => next() < 0.5);
      if (chosen.length < 2) chosen.push(...members.filter((member) => !chosen.includes(member)).slice(0, 2 - chosen.length));
      const at = new Date(start).toISOString();
      addChannel.run(id, companyId, `Group ${n}`, chosen[0], at);
      for (const member of chosen) addMember.run(id, member, at);
      conversations.push({ id, members: chosen });
    }
    const addMessage = db.prepare('INSERT INTO messages (id, channel_id, author_id, body, created_at) VALUES (?, ?, ?, ?, ?)');
    const year = 365 * 24 * 3600 * 1000;
    for (let n = 0; n < MESSAGES; n += 1) {
      const conversation = pick(conversations);
      const length = 4 + Math.floor(next() * 16);
      const body = Array.from({ length }, word).join(' ');
      addMessage.run(randomUUID(), conversation.id, pick(conversation.members), body, new Date(start + (year * n) / MESSAGES).toISOString());
    }
  })();
}

async function main(): Promise<void> {
  const work = values.keep ?? fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-bench-search-'));
  const dataDir = path.join(work, 'data');
  const file = path.join(dataDir, 'zelvo.sqlite');
  try {
    await seededDatabase(dataDir);
    const db = new Database(file);
    db.pragma('journal_mode = WAL');
    db.pragma('synchronous = NORMAL');
    let started = performance.now();
    grow(db);
    db.pragma('wal_checkpoint(TRUNCATE)');
    const filled = performance.now() - started;
    const counts = db.prepare('SELECT (SELECT COUNT(*) FROM messages) AS messages, (SELECT COUNT(*) FROM channels) AS channels').get() as {
      messages: number;
      channels: number;
    };
    console.log(`Wrote ${counts.messages.toLocaleString('en')} messages in ${counts.channels.toLocaleString('en')} conversations in ${(filled / 1000).toFixed(1)} s.`);
    const sizeWithout = fileSize(file);
    // Two steps: the index, then the index rebuilt with its filter tokens (the last alone is what building the current index costs).
    started = performance.now();
    migrate(db, BEFORE_INDEX + 1);
    const firstStep = performance.now() - started;
    started = performance.now();
    migrate(db);
    const built = performance.now() - started;
    db.pragma('wal_checkpoint(TRUNCATE)');
    const sizeWith = fileSize(file);
    db.close();

    const server = createServer({ dataDir, port: 0, testMode: true, libreOffice: null, log: () => undefined, postingRate: null });
    await server.listen();
    // The LIKE scans hold the process for seconds; an idle connection must not be closed under the next search.
    server.app.server.keepAliveTimeout = 10 * 60_000;
    try {
      const post = (route: string, body: unknown) =>
        fetch(`${server.url}${route}`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body) });
      await post('/auth/otp/request', { email: SEARCHER });
      const { token } = (await (await post('/auth/otp/verify', { email: SEARCHER, otp: server.ctx.otp.lastCode(SEARCHER) })).json()) as { token: string };
      const sdb = server.ctx.db;
      const priya = sdb.prepare('SELECT id FROM users WHERE email = ?').pluck().get(SEARCHER) as string;
      const marcus = sdb.prepare("SELECT id FROM users WHERE email = 'marcus@lumen.example'").pluck().get() as string;
      const readable = sdb.prepare('SELECT COUNT(*) FROM channel_members WHERE user_id = ?').pluck().get(priya) as number;
      // A word of middling frequency, a phrase that occurs in the text, and a member's messages with a word.
      const single = VOCABULARY[300]!;
      const phrase = (sdb.prepare("SELECT body FROM messages WHERE body LIKE ? ORDER BY seq DESC LIMIT 1").pluck().get(`${VOCABULARY[40]} %`) as string)
        .split(' ')
        .slice(0, 2)
        .join(' ');
      const cases = [
        { name: 'one word', q: `${single} `, words: `"${single}"`, like: `%${single}%`, author: null },
        { name: 'a phrase', q: `"${phrase}"`, words: `"${phrase}"`, like: `%${phrase}%`, author: null },
        { name: 'from: and a word', q: `from:marcus ${VOCABULARY[30]} `, words: `"${VOCABULARY[30]}"`, like: `%${VOCABULARY[30]}%`, author: marcus },
      ];
      const likePage = sdb.prepare(
        `SELECT m.seq FROM messages m WHERE m.channel_id IN (SELECT channel_id FROM channel_members WHERE user_id = :user)
         AND m.body LIKE :like AND (:author IS NULL OR m.author_id = :author) ORDER BY m.seq DESC LIMIT :limit`,
      );
      console.log(`Priya reads ${readable} conversations. Runs: ${RUNS} of each search (after ${RUNS / 10} not counted), ${LIKE_RUNS} of each LIKE scan.\n`);
      const rows: string[] = [];
      for (const test of cases) {
        const total = sdb.prepare('SELECT COUNT(*) FROM message_search WHERE message_search MATCH ?').pluck().get(`{body files} : ${test.words}`) as number;
        const times: number[] = [];
        let found = 0;
        for (let run = 0; run < RUNS + RUNS / 10; run += 1) {
          const begin = performance.now();
          const answer = await fetch(`${server.url}/api/chat/search?q=${encodeURIComponent(test.q)}`, { headers: { authorization: `Bearer ${token}` } });
          const body = (await answer.json()) as { data: unknown[] };
          if (!answer.ok) throw new Error(`search ${test.q}: ${answer.status}`);
          found = body.data.length;
          if (run >= RUNS / 10) times.push(performance.now() - begin);
        }
        const likeTimes: number[] = [];
        let likeFound = 0;
        for (let run = 0; run < LIKE_RUNS; run += 1) {
          const begin = performance.now();
          likeFound = likePage.all({ user: priya, like: test.like, author: test.author, limit: SEARCH_PAGE_SIZE + 1 }).length;
          likeTimes.push(performance.now() - begin);
        }
        const answered = percentiles(times);
        const like = percentiles(likeTimes);
        rows.push(
          `| ${test.name}: \`${test.q.trim()}\` | ${total.toLocaleString('en')} | ${found} / ${Math.min(likeFound, SEARCH_PAGE_SIZE)} | ${answered.median.toFixed(1)} | ${answered.p99.toFixed(1)} | ${like.median.toFixed(1)} | ${like.p99.toFixed(1)} |`,
        );
      }
      console.log('| query | messages matching the words (all conversations) | page: search / LIKE | search median (ms) | search p99 (ms) | LIKE median (ms) | LIKE p99 (ms) |');
      console.log('|---|---|---|---|---|---|---|');
      for (const row of rows) console.log(row);
      console.log(`\nIndex build over every message: ${(built / 1000).toFixed(1)} s (the migration's last step; with the step before it, which it replaces, ${((firstStep + built) / 1000).toFixed(1)} s)`);
      console.log(`Database size without the index: ${megabytes(sizeWithout)} MB; with it: ${megabytes(sizeWith)} MB`);
      console.log(`Load average: ${os.loadavg().map((load) => load.toFixed(2)).join(' ')}`);
    } finally {
      await server.close();
    }
  } finally {
    if (values.keep === undefined) fs.rmSync(work, { recursive: true, force: true });
  }
}

await main();
