import Database from 'better-sqlite3';
import path from 'node:path';
import { migrate } from './migrations.js';

export type Db = Database.Database;

/** Statements kept per connection; this server's queries are a few hundred fixed texts. */
const STATEMENT_CACHE_SIZE = 1000;

/**
 * Makes `db.prepare` hand back the statement it prepared before for the same text. Preparing
 * costs more than running most of this server's queries, and every request runs several, so
 * routes can say `db.prepare(sql).get(…)` where they use it and still prepare each text once.
 * A statement handed out again starts in its default modes (no pluck, expand or raw).
 */
function prepareOnce(db: Db): void {
  const prepare = db.prepare.bind(db) as (source: string, ...internal: unknown[]) => Database.Statement;
  const prepared = new Map<string, Database.Statement>();
  db.prepare = ((source: string, ...internal: unknown[]) => {
    // The library's own helpers (transactions, pragma) pass more arguments and set their own modes.
    if (internal.length > 0) return prepare(source, ...internal);
    let statement = prepared.get(source);
    if (statement === undefined) {
      statement = prepare(source);
      if (prepared.size >= STATEMENT_CACHE_SIZE) prepared.delete(prepared.keys().next().value!);
      prepared.set(source, statement);
    } else if (statement.reader) {
      statement.pluck(false).expand(false).raw(false);
    }
    return statement;
  }) as Db['prepare'];
}

/**
 * The size the write-ahead log file is cut back to when it starts over. Under a long stream of
 * writes with no pause the checkpoints never catch up and the log keeps growing (tens of MB in a
 * load run); without a limit the file then keeps that size for good.
 */
export const WAL_SIZE_LIMIT_BYTES = 64 * 1024 * 1024;

/** Opens (and on first use creates) the server's database in the data folder, brought up to the current layout. */
export function openDatabase(dataDir: string, walSizeLimitBytes = WAL_SIZE_LIMIT_BYTES): Db {
  const db = new Database(path.join(dataDir, 'zelvo.sqlite'));
  db.pragma('journal_mode = WAL');
  db.pragma('synchronous = NORMAL');
  db.pragma('busy_timeout = 5000');
  db.pragma(`journal_size_limit = ${Math.trunc(walSizeLimitBytes)}`);
  try {
    migrate(db);
  } catch (error) {
    db.close();
    throw error;
  }
  db.pragma('foreign_keys = ON');
  prepareOnce(db);
  return db;
}

export function isEmpty(db: Db): boolean {
  const row = db.prepare('SELECT COUNT(*) AS n FROM companies').get() as { n: number };
  return row.n === 0;
}
