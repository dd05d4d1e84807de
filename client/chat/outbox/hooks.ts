import { useSyncExternalStore } from 'react';
import type { DraftStore } from '../composer/drafts';
import type { Outbox, OutboxSnapshot } from './outbox';

export function useOutbox(outbox: Outbox): OutboxSnapshot {
  return useSyncExternalStore(outbox.subscribe, outbox.snapshot, outbox.snapshot);
}

export function useDrafts(drafts: DraftStore) {
  return useSyncExternalStore(drafts.subscribe, drafts.all, drafts.all);
}

/** The question before logging out with messages the server does not have yet. */
export const unsentQuestion = (count: number) =>
  count === 1 ? "1 message hasn't been sent yet. Log out anyway?" : `${count} messages haven't been sent yet. Log out anyway?`;

/** The outbox's word while the server asks to wait. */
export const slowDownText = (seconds: number) => `Slow down — sending again in ${seconds} s`;
