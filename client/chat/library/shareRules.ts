import type { Channel } from '../records';

// The share dialog's limits and words.

export const MAX_SHARE_TARGETS = 20;
export const MAX_SHARE_MESSAGE = 4000;

/** Ticking adds in the order picked, unless the limit is reached; unticking removes. */
export function toggleTarget(picked: readonly string[], id: string): readonly string[] {
  if (picked.includes(id)) return picked.filter((other) => other !== id);
  return picked.length >= MAX_SHARE_TARGETS ? picked : [...picked, id];
}

/** Conversations whose display name holds the trimmed search text, ignoring case. */
export function matchingTargets(list: readonly Channel[], search: string, nameOf: (channel: Channel) => string): readonly Channel[] {
  const needle = search.trim().toLowerCase();
  return needle === '' ? list : list.filter((channel) => nameOf(channel).toLowerCase().includes(needle));
}

export const sendButtonText = (picked: number) => (picked > 0 ? `Send to ${picked}` : 'Choose conversations');

export const sharedText = (count: number) => (count === 1 ? 'Shared to 1 conversation.' : `Shared to ${count} conversations.`);

export const targetDetail = (channel: Channel) => (channel.type === 'GROUP' ? `Group · ${channel.members.length} members` : 'Direct message');
