import type Database from 'better-sqlite3';
import { INITIAL_SCHEMA } from './initialSchema.js';

/**
 * The database layout as an ordered list of steps. `PRAGMA user_version` holds the number of
 * the last step a database has had, so an existing database is brought up to date on start
 * and no change of layout ever needs `--reset`. Steps are never edited once released; a
 * change is a new step at the end.
 */
export interface Migration {
  version: number;
  name: string;
  sql: string;
}

export const MIGRATIONS: readonly Migration[] = [
  // Databases made before versioning have this layout at version 0; its statements leave them as they are.
  { version: 1, name: 'initial layout', sql: INITIAL_SCHEMA },
  {
    version: 2,
    name: 'a removed member can be invited back (e-mail unique among active accounts only)',
    sql: `
      CREATE TABLE users_new (
        id TEXT PRIMARY KEY,
        company_id TEXT NOT NULL REFERENCES companies(id),
        email TEXT NOT NULL,
        full_name TEXT NOT NULL,
        role TEXT NOT NULL,
        avatar_name TEXT,
        tours_seen TEXT NOT NULL DEFAULT '[]',
        chat_sound TEXT,
        chat_sound_volume REAL,
        monitoring_enabled INTEGER NOT NULL DEFAULT 0,
        created_at TEXT NOT NULL,
        removed_at TEXT,
        scheduled_removal_at TEXT,
        last_seen_at TEXT
      );
      INSERT INTO users_new SELECT id, company_id, email, full_name, role, avatar_name, tours_seen, chat_sound,
        chat_sound_volume, monitoring_enabled, created_at, removed_at, scheduled_removal_at, last_seen_at FROM users;
      DROP TABLE users;
      ALTER TABLE users_new RENAME TO users;
      CREATE UNIQUE INDEX users_active_email ON users(email) WHERE removed_at IS NULL;
      CREATE INDEX users_company ON users(company_id, removed_at);`,
  },
  {
    version: 3,
    name: 'one pending invitation per company and address',
    sql: `
      DELETE FROM invites WHERE EXISTS (
        SELECT 1 FROM invites newer WHERE newer.company_id = invites.company_id AND newer.email = invites.email
        AND (newer.created_at > invites.created_at OR (newer.created_at = invites.created_at AND newer.rowid > invites.rowid)));
      CREATE UNIQUE INDEX invites_company_email ON invites(company_id, email);
      CREATE INDEX invites_email ON invites(email, expires_at);`,
  },
  {
    version: 4,
    name: 'sign-in code requests pruned by time',
    sql: 'CREATE INDEX otp_requests_time ON otp_requests(requested_at);',
  },
  {
    version: 5,
    name: 'page views without a signed-in user, counted per address',
    sql: `
      CREATE TABLE analytics_events_new (
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        user_id TEXT,
        address TEXT,
        kind TEXT NOT NULL,
        event TEXT,
        category TEXT,
        meta TEXT,
        at TEXT NOT NULL
      );
      INSERT INTO analytics_events_new (id, user_id, kind, event, category, meta, at)
        SELECT id, user_id, kind, event, category, meta, at FROM analytics_events;
      DROP TABLE analytics_events;
      ALTER TABLE analytics_events_new RENAME TO analytics_events;
      CREATE INDEX analytics_events_anonymous ON analytics_events(address, at) WHERE user_id IS NULL;`,
  },
  {
    version: 6,
    name: 'chat uploads never sent, found by age',
    sql: `CREATE INDEX attachments_unsent ON attachments(created_at)
      WHERE message_id IS NULL AND channel_id IS NULL AND origin = 'chat';`,
  },
  {
    version: 7,
    name: 'project boards are a module of their own, given to every role that has chat',
    sql: `
      UPDATE companies SET modules = json_insert(modules, '$[#]', 'SCRUM')
        WHERE EXISTS (SELECT 1 FROM json_each(companies.modules) WHERE value = 'TEAM_CHAT')
        AND NOT EXISTS (SELECT 1 FROM json_each(companies.modules) WHERE value = 'SCRUM');
      INSERT OR IGNORE INTO module_access (company_id, role, module)
        SELECT company_id, role, 'SCRUM' FROM module_access WHERE module = 'TEAM_CHAT';`,
  },
  {
    version: 8,
    name: 'removals that have come due, found without reading the company’s members (every request looks)',
    sql: 'CREATE INDEX users_due_removal ON users(company_id, scheduled_removal_at) WHERE removed_at IS NULL;',
  },
  {
    version: 9,
    name: 'a file someone deleted stays out of their Library, though others still share it',
    sql: `
      CREATE TABLE library_removals (
        user_id TEXT NOT NULL REFERENCES users(id),
        blob_id TEXT NOT NULL REFERENCES blobs(id) ON DELETE CASCADE,
        removed_at TEXT NOT NULL,
        PRIMARY KEY (user_id, blob_id)
      );
      CREATE INDEX library_removals_blob ON library_removals(blob_id);`,
  },
  {
    version: 10,
    name: 'a message carries the id its sender’s client gave it, so a repeated post is answered with the stored one',
    sql: `
      ALTER TABLE messages ADD COLUMN client_message_id TEXT;
      CREATE UNIQUE INDEX messages_client_id ON messages(channel_id, author_id, client_message_id)
        WHERE client_message_id IS NOT NULL;`,
  },
  {
    version: 11,
    name: 'messages found by their words and their files’ names (a full-text index kept in step by triggers)',
    // The index row of a message has its seq as rowid. Triggers keep it in step inside whichever
    // transaction writes a message or an attachment, so no writer can leave it behind.
    sql: `
      CREATE VIRTUAL TABLE message_search USING fts5(body, files, tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3');
      CREATE TRIGGER message_search_insert AFTER INSERT ON messages BEGIN
        INSERT INTO message_search (rowid, body, files) VALUES (new.seq, COALESCE(new.body, ''), '');
      END;
      CREATE TRIGGER message_search_edit AFTER UPDATE OF body ON messages BEGIN
        UPDATE message_search SET body = COALESCE(new.body, '') WHERE rowid = new.seq;
      END;
      CREATE TRIGGER message_search_delete AFTER DELETE ON messages BEGIN
        DELETE FROM message_search WHERE rowid = old.seq;
      END;
      CREATE VIEW message_search_files (seq, files) AS
        SELECT m.seq, COALESCE((SELECT group_concat(file_name, char(10)) FROM
          (SELECT file_name FROM attachments WHERE message_id = m.id ORDER BY position, created_at)), '')
        FROM messages m;
      INSERT INTO message_search (rowid, body, files)
        SELECT m.seq, COALESCE(m.body, ''), f.files FROM messages m JOIN message_search_files f ON f.seq = m.seq;
      CREATE TRIGGER message_search_file_added AFTER INSERT ON attachments WHEN new.message_id IS NOT NULL BEGIN
        UPDATE message_search SET files = (SELECT files FROM message_search_files f WHERE f.seq = message_search.rowid)
          WHERE rowid = (SELECT seq FROM messages WHERE id = new.message_id);
      END;
      CREATE TRIGGER message_search_file_moved AFTER UPDATE OF message_id, file_name, position ON attachments BEGIN
        UPDATE message_search SET files = (SELECT files FROM message_search_files f WHERE f.seq = message_search.rowid)
          WHERE rowid IN (SELECT seq FROM messages WHERE id IN (old.message_id, new.message_id));
      END;
      CREATE TRIGGER message_search_file_removed AFTER DELETE ON attachments WHEN old.message_id IS NOT NULL BEGIN
        UPDATE message_search SET files = (SELECT files FROM message_search_files f WHERE f.seq = message_search.rowid)
          WHERE rowid = (SELECT seq FROM messages WHERE id = old.message_id);
      END;
      CREATE INDEX messages_author ON messages(author_id, seq);`,
  },
  {
    version: 12,
    name: 'the search index also holds each message’s conversation, author and whether it has files, so a filter narrows the index itself',
    // `scope` holds tokens no typed word is matched against: c<hex of the channel id>, a<hex of the
    // author id>, and hasfile. Rebuilt whole: an FTS5 table takes no new column. The author index
    // of the step before served `from:` alone, which the index now answers.
    sql: `
      DROP TRIGGER message_search_insert;
      DROP TRIGGER message_search_edit;
      DROP TRIGGER message_search_delete;
      DROP TRIGGER message_search_file_added;
      DROP TRIGGER message_search_file_moved;
      DROP TRIGGER message_search_file_removed;
      DROP VIEW message_search_files;
      DROP TABLE message_search;
      DROP INDEX messages_author;
      CREATE VIRTUAL TABLE message_search USING fts5(body, files, scope, tokenize = 'unicode61 remove_diacritics 2', prefix = '2 3');
      CREATE VIEW message_search_source (seq, body, files, scope) AS
        SELECT seq, body, files, 'c' || hex(channel_id) || ' a' || hex(author_id) || CASE WHEN files <> '' THEN ' hasfile' ELSE '' END
        FROM (SELECT m.seq, COALESCE(m.body, '') AS body, m.channel_id, m.author_id,
          COALESCE((SELECT group_concat(file_name, char(10)) FROM
            (SELECT file_name FROM attachments WHERE message_id = m.id ORDER BY position, created_at)), '') AS files
          FROM messages m);
      INSERT INTO message_search (rowid, body, files, scope) SELECT seq, body, files, scope FROM message_search_source;
      CREATE TRIGGER message_search_insert AFTER INSERT ON messages BEGIN
        INSERT INTO message_search (rowid, body, files, scope) SELECT seq, body, files, scope FROM message_search_source WHERE seq = new.seq;
      END;
      CREATE TRIGGER message_search_edit AFTER UPDATE OF body ON messages BEGIN
        UPDATE message_search SET body = COALESCE(new.body, '') WHERE rowid = new.seq;
      END;
      CREATE TRIGGER message_search_delete AFTER DELETE ON messages BEGIN
        DELETE FROM message_search WHERE rowid = old.seq;
      END;
      CREATE TRIGGER message_search_file_added AFTER INSERT ON attachments WHEN new.message_id IS NOT NULL BEGIN
        UPDATE message_search SET (files, scope) = (SELECT files, scope FROM message_search_source WHERE seq = message_search.rowid)
          WHERE rowid = (SELECT seq FROM messages WHERE id = new.message_id);
      END;
      CREATE TRIGGER message_search_file_moved AFTER UPDATE OF message_id, file_name, position ON attachments BEGIN
        UPDATE message_search SET (files, scope) = (SELECT files, scope FROM message_search_source WHERE seq = message_search.rowid)
          WHERE rowid IN (SELECT seq FROM messages WHERE id IN (old.message_id, new.message_id));
      END;
      CREATE TRIGGER message_search_file_removed AFTER DELETE ON attachments WHEN old.message_id IS NOT NULL BEGIN
        UPDATE message_search SET (files, scope) = (SELECT files, scope FROM message_search_source WHERE seq = message_search.rowid)
          WHERE rowid = (SELECT seq FROM messages WHERE id = old.message_id);
      END;`,
  },
];

export const LATEST_VERSION = MIGRATIONS.at(-1)!.version;

/**
 * Brings the database up to `target` (default: the latest version), one step per
 * transaction. Foreign keys are off while the steps run, because rebuilding a table means
 * dropping it, and are checked before each step commits.
 */
export function migrate(db: Database.Database, target = LATEST_VERSION): void {
  const current = db.pragma('user_version', { simple: true }) as number;
  if (current > LATEST_VERSION) {
    throw new Error(`The database is at version ${current}, newer than this server knows (${LATEST_VERSION}). Update the server.`);
  }
  const pending = MIGRATIONS.filter((step) => step.version > current && step.version <= target);
  if (pending.length === 0) return;
  db.pragma('foreign_keys = OFF');
  try {
    for (const step of pending) {
      db.transaction(() => {
        db.exec(step.sql);
        const broken = db.pragma('foreign_key_check') as unknown[];
        if (broken.length > 0) throw new Error(`migration ${step.version} (${step.name}) left ${broken.length} broken references`);
        db.pragma(`user_version = ${step.version}`);
      })();
    }
  } finally {
    db.pragma('foreign_keys = ON');
  }
}
