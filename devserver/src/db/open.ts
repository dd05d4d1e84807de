import Database from 'better-sqlite3';
import path from 'node:path';
import { migrate } from './migrations.js';

export type Db = Database.Database;

/** Opens (and on first use creates) the server's database in the data folder, brought up to the current layout. */
export function openDatabase(dataDir: string): Db {
  const db = new Database(path.join(dataDir, 'zelvo.sqlite'));
  db.pragma('journal_mode = WAL');
  db.pragma('synchronous = NORMAL');
  db.pragma('busy_timeout = 5000');
  try {
    migrate(db);
  } catch (error) {
    db.close();
    throw error;
  }
  db.pragma('foreign_keys = ON');
  return db;
}

export function isEmpty(db: Db): boolean {
  const row = db.prepare('SELECT COUNT(*) AS n FROM companies').get() as { n: number };
  return row.n === 0;
}
