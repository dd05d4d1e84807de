// Deleting several messages: consecutive batches of four requests running
// together; the next batch starts once all four have settled.

export const DELETE_BATCH_SIZE = 4;

export interface BulkDeleteResult {
  readonly deleted: readonly string[];
  readonly failed: readonly string[];
}

export async function deleteInBatches(ids: readonly string[], remove: (id: string) => Promise<unknown>, batchSize = DELETE_BATCH_SIZE): Promise<BulkDeleteResult> {
  const deleted: string[] = [];
  const failed: string[] = [];
  for (let start = 0; start < ids.length; start += batchSize) {
    const batch = ids.slice(start, start + batchSize);
    const outcomes = await Promise.allSettled(batch.map((id) => remove(id)));
    outcomes.forEach((outcome, index) => (outcome.status === 'fulfilled' ? deleted : failed).push(batch[index]!));
  }
  return { deleted, failed };
}

export const notDeletedTitle = (count: number) => (count === 1 ? '1 message not deleted' : `${count} messages not deleted`);
export const deleteManyTitle = (count: number) => (count === 1 ? 'Delete 1 message?' : `Delete ${count} messages?`);
