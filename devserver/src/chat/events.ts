import type { PresenceState } from './presence.js';
import type { MessageRecord } from './records.js';

/**
 * Every event the event stream carries, with its payload. `ctx.emit` takes only these pairs,
 * so the compiler holds each sender to what the client reads.
 */
export interface ChatEvents {
  message: MessageRecord;
  message_edited: MessageRecord;
  message_deleted: { id: string; channelId: string };
  channel_created: { channelId: string };
  channel_updated: { channelId: string };
  members_updated: { channelId: string };
  /** To the reader's own streams (other tabs and devices): the conversation's unread count is 0 now. */
  channel_read: { channelId: string };
  /** To the members who share a conversation with the user, at most once per user in 10 s. */
  presence: { userId: string; state: PresenceState };
  /** To a conversation's other members while one of them writes. */
  typing: { channelId: string; userId: string; fullName: string };
}

export type ChatEventType = keyof ChatEvents;
