import type { StreamAttachment, StreamMessage } from '../core/realtime';

// The chat's records as the server sends them; messages are read through the
// event stream's checks (`readMessage`), so both ways in agree.

export type Attachment = StreamAttachment;
export type ChatMessage = StreamMessage;

export interface Member {
  readonly id: string;
  readonly fullName: string;
  readonly avatarUrl: string | null;
  readonly isAdmin: boolean;
}

export interface LastMessage {
  readonly author: { readonly fullName: string };
  readonly body: string | null;
  readonly attachments: readonly unknown[];
}

export interface Channel {
  readonly id: string;
  readonly type: 'GROUP' | 'DIRECT';
  readonly name: string | null;
  readonly avatarUrl: string | null;
  readonly members: readonly Member[];
  readonly unreadCount: number;
  readonly lastMessage: LastMessage | null;
  readonly archivedAt: string | null;
  readonly isAdmin: boolean;
}
