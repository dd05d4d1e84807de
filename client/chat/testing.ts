import { makeStreamMessage } from '../core/realtime/testing';
import type { Attachment, Channel, ChatMessage, Member } from './records';

// Fixture builders for the chat's tests.

export const SELF = 'u-1';

export function makeMember(overrides: Partial<Member> = {}): Member {
  return { id: 'u-2', fullName: 'Grace Hopper', avatarUrl: null, isAdmin: false, ...overrides };
}

export function makeChannel(overrides: Partial<Channel> = {}): Channel {
  return {
    id: 'c-1',
    type: 'GROUP',
    name: 'General',
    avatarUrl: null,
    members: [makeMember({ id: SELF, fullName: 'Ada Lovelace' }), makeMember()],
    unreadCount: 0,
    lastMessage: null,
    archivedAt: null,
    isAdmin: false,
    ...overrides,
  };
}

export const makeMessage = (overrides: Partial<ChatMessage> = {}): ChatMessage => makeStreamMessage(overrides);

export function makeAttachment(overrides: Partial<Attachment> = {}): Attachment {
  return { id: 'a-1', fileName: 'report.pdf', mimeType: 'application/pdf', sizeBytes: 1536, fileUrl: 'http://files.test/f/a1.pdf', ...overrides };
}
