import type { AppContext } from '../context.js';

/** Deletes stored files that no attachment refers to any more, with their previews. */
export function dropOrphanBlobs(ctx: AppContext, blobIds: string[]): void {
  for (const blobId of new Set(blobIds)) {
    const inUse = ctx.db.prepare('SELECT 1 FROM attachments WHERE blob_id = ? LIMIT 1').get(blobId);
    if (inUse) continue;
    const blob = ctx.db.prepare('SELECT storage_name FROM blobs WHERE id = ?').get(blobId) as { storage_name: string } | undefined;
    if (!blob) continue;
    ctx.db.prepare('DELETE FROM blobs WHERE id = ?').run(blobId);
    ctx.files.remove(blob.storage_name);
    ctx.previews.forget(blobId);
  }
}
