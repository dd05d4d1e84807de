import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { openDatabase, WAL_SIZE_LIMIT_BYTES } from '../src/db/open.js';
import { PRIYA, startTestServer } from './support/server.js';

const dataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-statements-'));
const db = openDatabase(dataDir);
afterAll(() => {
  db.close();
  fs.rmSync(dataDir, { recursive: true, force: true });
});

describe('prepared statements', () => {
  it('prepares each text once and hands back the same statement', () => {
    const sql = 'SELECT COUNT(*) AS n FROM users WHERE company_id = ?';
    expect(db.prepare(sql)).toBe(db.prepare(sql));
    expect(db.prepare(sql)).not.toBe(db.prepare(`${sql} AND role = ?`));
  });

  it('hands a statement back in its default modes, whatever the last caller set', () => {
    const sql = "SELECT 'one' AS a, 'two' AS b";
    expect(db.prepare(sql).pluck().get()).toBe('one');
    expect(db.prepare(sql).get()).toEqual({ a: 'one', b: 'two' });
    expect(db.prepare(sql).raw().get()).toEqual(['one', 'two']);
    expect(db.prepare(sql).get()).toEqual({ a: 'one', b: 'two' });
  });

  it('leaves the library’s own statements alone: pragmas and transactions still work', () => {
    expect(db.pragma('foreign_keys', { simple: true })).toBe(1);
    const write = db.transaction(() => db.prepare('PRAGMA user_version').get());
    expect(write()).toEqual({ user_version: expect.any(Number) });
  });
});

describe('checkpoints of the write-ahead log', () => {
  it('are taken by a thread of their own, not inside the server’s commits, and end with the server', async () => {
    const t = await startTestServer();
    const { db } = t.server.ctx;
    const file = path.join(t.dataDir, 'zelvo.sqlite');
    try {
      await expect.poll(() => db.pragma('wal_autocheckpoint', { simple: true })).toBe(0);
      const token = await t.signIn(PRIYA);
      const general = ((await t.call('GET', '/api/chat/channels', { token })).body.data as { id: string; name: string }[]).find(
        (channel) => channel.name === 'General',
      )!;
      await new Promise((resolve) => setTimeout(resolve, 1200));
      const before = fs.statSync(file).mtimeMs;
      expect((await t.call('POST', `/api/chat/channels/${general.id}/messages`, { token, body: { body: 'copied over' } })).status).toBe(201);
      // One small commit: the server's connection would not have checkpointed it for a long while.
      await expect.poll(() => fs.statSync(file).mtimeMs, { timeout: 3000 }).toBeGreaterThan(before);
      await t.server.close();
      // The server's connection closed last, so it took the final checkpoint and removed the log.
      expect(fs.existsSync(`${file}-wal`)).toBe(false);
    } finally {
      fs.rmSync(t.dataDir, { recursive: true, force: true });
    }
  });
});

describe('the write-ahead log file', () => {
  it('is cut back to its limit when it starts over after a long run of writes', () => {
    expect(db.pragma('journal_size_limit', { simple: true })).toBe(WAL_SIZE_LIMIT_BYTES);

    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-wal-'));
    const limit = 64 * 1024;
    const small = openDatabase(folder, limit);
    const wal = path.join(folder, 'zelvo.sqlite-wal');
    try {
      small.pragma('wal_autocheckpoint = 0'); // as under the server, whose checkpoints run on a thread of their own
      small.exec('CREATE TABLE filler (text TEXT)');
      const add = small.prepare('INSERT INTO filler VALUES (?)');
      // Writes with no pause between them: nothing checkpoints, and the log grows.
      for (let i = 0; i < 300; i++) add.run('x'.repeat(2000));
      expect(fs.statSync(wal).size).toBeGreaterThan(10 * limit);
      // The checkpoint catches up, and the next write starts the log over.
      small.pragma('wal_checkpoint(PASSIVE)');
      add.run('after the pause');
      expect(fs.statSync(wal).size).toBeLessThanOrEqual(limit);
    } finally {
      small.close();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });
});
