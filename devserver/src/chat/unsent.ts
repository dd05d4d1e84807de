import type { FastifyInstance } from 'fastify';
import type { AppContext } from '../context.js';
import { dropOrphanBlobs } from './blobs.js';

/** How long a chat upload waits to be sent before it is removed. */
export const UNSENT_KEPT_MS = 24 * 60 * 60 * 1000;
const SWEEP_EVERY_MS = 60 * 60 * 1000;

/**
 * Removes chat uploads that were never sent with a message and are older than a day: the
 * composer sends what it uploads at once, and nothing else can reach them. Library uploads
 * stay; they are the user's own shelf.
 */
export function sweepUnsentUploads(ctx: AppContext): number {
  const cutoff = new Date(ctx.clock.now() - UNSENT_KEPT_MS).toISOString();
  const rows = ctx.db
    .prepare(
      `SELECT id, blob_id FROM attachments
       WHERE message_id IS NULL AND channel_id IS NULL AND origin = 'chat' AND created_at < ?`,
    )
    .all(cutoff) as { id: string; blob_id: string }[];
  if (rows.length === 0) return 0;
  ctx.db.transaction(() => {
    const remove = ctx.db.prepare('DELETE FROM attachments WHERE id = ?');
    for (const row of rows) remove.run(row.id);
  })();
  dropOrphanBlobs(ctx, rows.map((row) => row.blob_id));
  return rows.length;
}

/** Sweeps every hour while the server runs (uploads sweep too, so a paused clock still gets there). */
export function scheduleUnsentSweep(app: FastifyInstance, ctx: AppContext): void {
  const timer = setInterval(() => sweepUnsentUploads(ctx), SWEEP_EVERY_MS);
  timer.unref();
  app.addHook('onClose', async () => clearInterval(timer));
}
