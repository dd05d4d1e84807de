import type { Draft } from '../composer/drafts';
import type { Channel, Member } from '../records';

// What the list and the thread header say about a conversation, from its
// record and the signed-in user's id.

/** In a direct message, the first member who is not the signed-in user. */
export function otherMember(channel: Channel, self: string): Member | undefined {
  return channel.members.find((member) => member.id !== self);
}

export function displayName(channel: Channel, self: string): string {
  if (channel.type === 'GROUP') return channel.name ?? 'Group';
  return otherMember(channel, self)?.fullName ?? 'Direct message';
}

export function pictureUrl(channel: Channel, self: string): string | null {
  if (channel.type === 'GROUP') return channel.avatarUrl;
  return otherMember(channel, self)?.avatarUrl ?? null;
}

export function previewLine(channel: Channel): string {
  const last = channel.lastMessage;
  if (last === null) return 'No messages yet';
  const text = last.body !== null && last.body !== '' ? last.body : last.attachments.length > 0 ? '📎 Attachment' : '';
  return `${last.author.fullName}: ${text}`;
}

/** What the list shows after "Draft:" for a conversation with an unsent draft; null without one. */
export function draftLine(draft: Draft | undefined): string | null {
  if (draft === undefined) return null;
  const text = draft.text.trim().replace(/\s+/g, ' ');
  if (text !== '') return text;
  return draft.attachments.length > 0 ? '📎 Attachment' : null;
}

/** The list item's badge: the count, "9+" above 9, none at 0. */
export function itemBadgeText(unreadCount: number): string | null {
  if (unreadCount <= 0) return null;
  return unreadCount > 9 ? '9+' : String(unreadCount);
}
