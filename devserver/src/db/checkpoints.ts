import { once } from 'node:events';
import { createRequire } from 'node:module';
import { Worker } from 'node:worker_threads';
import type { Db } from './open.js';

/** How often the checkpointer copies what the write-ahead log holds into the database file. */
export const CHECKPOINT_EVERY_MS = 500;

/**
 * The checkpointer, as plain JavaScript so that it runs under whatever loads the server's
 * TypeScript (tsx, the test runner): its own connection to the same file, checkpointing
 * passively (never waiting for, nor holding up, the server's writes) until told to stop.
 */
const CHECKPOINTER = `
const { parentPort, workerData } = require('node:worker_threads');
const Database = require(workerData.driver);
const db = new Database(workerData.file, { fileMustExist: true });
db.pragma('busy_timeout = 0');
const checkpoint = () => {
  try {
    db.pragma('wal_checkpoint(PASSIVE)');
  } catch {
    // Busy: the next round copies it.
  }
};
const timer = setInterval(checkpoint, workerData.everyMs);
parentPort.on('message', () => {
  clearInterval(timer);
  db.close();
  parentPort.close();
});
`;

export interface Checkpoints {
  /** Stops the thread and closes its connection; the server's own connection then checkpoints at its close. */
  stop(): Promise<void>;
}

/**
 * Takes the write-ahead log's checkpoints off the server's thread. SQLite otherwise runs one
 * inside a commit every thousand pages or so, copying those pages and waiting for the disk
 * (fsync) while every request and event-stream frame waits too: under a stream of messages that
 * was most of the slowest deliveries. A worker thread with a connection of its own checkpoints a
 * few times a second instead, and the server's connection no longer checkpoints by itself.
 */
export function checkpointInBackground(db: Db, everyMs = CHECKPOINT_EVERY_MS): Checkpoints {
  const worker = new Worker(CHECKPOINTER, {
    eval: true,
    workerData: { driver: createRequire(import.meta.url).resolve('better-sqlite3'), file: db.name, everyMs },
  });
  // Until the thread has its connection, the server's checkpoints as before.
  worker.once('online', () => db.pragma('wal_autocheckpoint = 0'));
  worker.on('error', (error) => {
    console.error('The database checkpointer stopped; the server checkpoints by itself again:', error);
    if (db.open) db.pragma('wal_autocheckpoint = 1000');
  });
  worker.unref();
  return {
    async stop() {
      if (worker.threadId === -1) return;
      const exited = once(worker, 'exit');
      // Held while it stops: an unreferenced thread would let the process end
      // with this wait unsettled (exit code 13 after a top-level await).
      worker.ref();
      worker.postMessage('stop');
      await exited;
    },
  };
}
