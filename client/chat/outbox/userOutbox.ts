import { readMessage } from '../../core/realtime';
import { forgetKeptRecords, keptCollection } from '../../core/session/keptRecords';
import { messages } from '../../core/transport/catalogue';
import { createDraftStore, type DraftStore, type KeptDraft } from '../composer/drafts';
import type { ChatMessage } from '../records';
import { createOutbox, type KeptEntry, type Outbox } from './outbox';

// The signed-in user's outbox and drafts, one of each per page: the chat page,
// the work that runs on every page and the Log out button share them.

interface UserKeeping {
  readonly userId: string;
  readonly outbox: Outbox;
  readonly drafts: DraftStore;
  readonly delivered: Set<(message: ChatMessage) => void>;
}

let current: UserKeeping | null = null;

function keepingFor(userId: string): UserKeeping {
  if (current?.userId === userId) return current;
  current?.outbox.dispose();
  const delivered = new Set<(message: ChatMessage) => void>();
  const outbox = createOutbox({
    transport: { post: (channelId, body) => messages.send(channelId, body) },
    kept: keptCollection<KeptEntry>('outbox', userId),
    readMessage,
    onDelivered: (message) => {
      for (const listener of [...delivered]) listener(message);
    },
  });
  current = { userId, outbox, drafts: createDraftStore(keptCollection<KeptDraft>('drafts', userId)), delivered };
  return current;
}

export const outboxFor = (userId: string): Outbox => keepingFor(userId).outbox;
export const draftsFor = (userId: string): DraftStore => keepingFor(userId).drafts;

/** Hears the server's record of each message of this user's as its post is answered. */
export function onDelivered(userId: string, listener: (message: ChatMessage) => void): () => void {
  const { delivered } = keepingFor(userId);
  delivered.add(listener);
  return () => {
    delivered.delete(listener);
  };
}

/** How many of the user's messages have not reached the server, the kept ones included. */
export async function unsentMessageCount(userId: string): Promise<number> {
  const outbox = outboxFor(userId);
  await outbox.ready;
  return outbox.unsentCount();
}

/** On signing out: nothing more is sent or kept, and what was kept goes. */
export async function dropUserKeeping(): Promise<void> {
  current?.outbox.dispose();
  current = null;
  await forgetKeptRecords();
}
