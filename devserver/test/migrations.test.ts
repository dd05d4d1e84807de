import Database from 'better-sqlite3';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { LATEST_VERSION, migrate } from '../src/db/migrations.js';
import { createServer } from '../src/server.js';

const dirs: string[] = [];
afterEach(() => {
  for (const dir of dirs.splice(0)) fs.rmSync(dir, { recursive: true, force: true });
});

/** A data folder holding a database of the first layout with a little of everything, as `version` marks it. */
function firstLayoutDatabase(version: 0 | 1): string {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zelvo-migrate-'));
  dirs.push(dir);
  const db = new Database(path.join(dir, 'zelvo.sqlite'));
  migrate(db, 1);
  const at = '2026-01-05T10:00:00.000Z';
  db.exec(`
    INSERT INTO companies (id, name, modules, created_at) VALUES ('c1', 'Old Co', '["TEAM_CHAT","CRM"]', '${at}');
    INSERT INTO module_access (company_id, role, module) VALUES ('c1', 'USER', 'TEAM_CHAT'), ('c1', 'USER', 'CRM');
    INSERT INTO users (id, company_id, email, full_name, role, created_at) VALUES ('u1', 'c1', 'ada@old.example', 'Ada', 'COMPANY_ADMIN', '${at}');
    INSERT INTO users (id, company_id, email, full_name, role, created_at, removed_at)
      VALUES ('u2', 'c1', 'bo@old.example', 'Bo', 'USER', '${at}', '2026-01-20T00:00:00.000Z');
    INSERT INTO channels (id, company_id, type, name, created_by, created_at) VALUES ('ch1', 'c1', 'GROUP', 'Team', 'u1', '${at}');
    INSERT INTO channel_members (channel_id, user_id, is_admin, joined_at) VALUES ('ch1', 'u1', 1, '${at}');
    INSERT INTO messages (id, channel_id, author_id, body, created_at) VALUES ('m1', 'ch1', 'u2', 'before I left', '${at}');
    INSERT INTO invites (id, company_id, email, role, expires_at, created_by, created_at)
      VALUES ('i1', 'c1', 'cy@old.example', 'USER', '2026-12-01T00:00:00.000Z', 'u1', '2026-01-06T00:00:00.000Z'),
             ('i2', 'c1', 'cy@old.example', 'SALES_REP', '2026-12-01T00:00:00.000Z', 'u1', '2026-01-07T00:00:00.000Z');
    INSERT INTO analytics_events (user_id, kind, event, at) VALUES ('u1', 'log', 'page.view', '${at}');
  `);
  db.pragma(`user_version = ${version}`);
  db.close();
  return dir;
}

async function startOn(dataDir: string) {
  const server = createServer({ dataDir, port: 0, seed: false, testMode: true, log: () => undefined });
  await server.listen();
  return server;
}

describe('schema versions', () => {
  it.each([0, 1] as const)('brings a database of the first layout (user_version %i) up to date and keeps its data', async (version) => {
    const dataDir = firstLayoutDatabase(version);
    const server = await startOn(dataDir);
    try {
      const db = server.ctx.db;
      expect(db.pragma('user_version', { simple: true })).toBe(LATEST_VERSION);
      expect(db.pragma('foreign_key_check')).toEqual([]);
      expect(db.pragma('foreign_keys', { simple: true })).toBe(1);
      // The removed member's message keeps its author; the address may now belong to a new account.
      expect(db.prepare("SELECT u.full_name FROM messages m JOIN users u ON u.id = m.author_id WHERE m.id = 'm1'").get()).toEqual({ full_name: 'Bo' });
      db.prepare("INSERT INTO users (id, company_id, email, full_name, role, created_at) VALUES ('u3', 'c1', 'bo@old.example', 'Bo', 'USER', '2026-03-01T00:00:00.000Z')").run();
      expect(() =>
        db.prepare("INSERT INTO users (id, company_id, email, full_name, role, created_at) VALUES ('u4', 'c1', 'ada@old.example', 'A', 'USER', '2026-03-01T00:00:00.000Z')").run(),
      ).toThrow(/UNIQUE/);
      // Of two invitations for one address, the newer stays.
      expect(db.prepare("SELECT id, role FROM invites WHERE email = 'cy@old.example'").all()).toEqual([{ id: 'i2', role: 'SALES_REP' }]);
      expect(JSON.parse((db.prepare("SELECT modules FROM companies WHERE id = 'c1'").get() as { modules: string }).modules)).toEqual([
        'TEAM_CHAT',
        'CRM',
        'SCRUM',
      ]);
      expect(db.prepare("SELECT module FROM module_access WHERE role = 'USER' ORDER BY module").all()).toEqual([
        { module: 'CRM' },
        { module: 'SCRUM' },
        { module: 'TEAM_CHAT' },
      ]);
      expect(db.prepare('SELECT user_id, event FROM analytics_events').all()).toEqual([{ user_id: 'u1', event: 'page.view' }]);

      // The old account still signs in and works through the API.
      await fetch(`${server.url}/auth/otp/request`, { method: 'POST', headers: { 'content-type': 'application/json' }, body: '{"email":"ada@old.example"}' });
      const code = server.ctx.otp.lastCode('ada@old.example');
      const verified = await fetch(`${server.url}/auth/otp/verify`, {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ email: 'ada@old.example', otp: code }),
      });
      const { token } = (await verified.json()) as { token: string };
      const messages = await fetch(`${server.url}/api/chat/channels/ch1/messages`, { headers: { authorization: `Bearer ${token}` } });
      expect(((await messages.json()) as { data: { body: string }[] }).data.map((m) => m.body)).toEqual(['before I left']);
    } finally {
      await server.close();
    }
    // A second start finds nothing to do.
    const again = await startOn(dataDir);
    expect(again.ctx.db.prepare('SELECT COUNT(*) AS n FROM users').get()).toEqual({ n: 3 });
    await again.close();
  });

  it('refuses a database made by a newer server, and leaves it alone', () => {
    const dataDir = firstLayoutDatabase(1);
    const db = new Database(path.join(dataDir, 'zelvo.sqlite'));
    db.pragma(`user_version = ${LATEST_VERSION + 1}`);
    db.close();
    expect(() => createServer({ dataDir, port: 0, seed: false, log: () => undefined })).toThrow(
      `The database is at version ${LATEST_VERSION + 1}, newer than this server knows (${LATEST_VERSION}). Update the server.`,
    );
    const after = new Database(path.join(dataDir, 'zelvo.sqlite'), { readonly: true });
    expect(after.pragma('user_version', { simple: true })).toBe(LATEST_VERSION + 1);
    after.close();
  });
});
