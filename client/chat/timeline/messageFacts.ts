import type { ChatMessage } from '../records';
import { dividerBefore } from './dividers';

// What the timeline derives for each message from its neighbours.

export interface MessageFacts {
  readonly message: ChatMessage;
  readonly own: boolean;
  readonly divider: boolean;
  /** Same author as the previous message, with no divider between. */
  readonly continues: boolean;
  readonly firstOfRun: boolean;
  readonly lastOfRun: boolean;
}

export function messageFacts(messages: readonly ChatMessage[], self: string): MessageFacts[] {
  const base = messages.map((message, index) => {
    const previous = index > 0 ? messages[index - 1]! : null;
    const divider = dividerBefore(previous?.createdAt ?? null, message.createdAt);
    const continues = previous !== null && previous.author.id === message.author.id && !divider;
    return { message, own: message.author.id === self, divider, continues, firstOfRun: !continues };
  });
  return base.map((facts, index) => ({ ...facts, lastOfRun: !(base[index + 1]?.continues ?? false) }));
}

/** The trimmed text, else the attachments' addresses one per line; empty means no copy action. */
export function copyText(message: Pick<ChatMessage, 'body' | 'attachments'>): string {
  const body = (message.body ?? '').trim();
  if (body !== '') return body;
  return message.attachments.map((attachment) => attachment.fileUrl).join('\n');
}
