import type { ChatMessage } from '../records';

// What a screen reader calls a message in the timeline: who wrote it, when,
// and what it says (its files as "sent a file {name}"), so stepping through
// the list reads each message whole without reading its buttons.
export function messageName(message: Pick<ChatMessage, 'author' | 'body' | 'attachments' | 'editedAt'>, time: string): string {
  const parts = [(message.body ?? '').trim(), ...message.attachments.map((attachment) => `sent a file ${attachment.fileName}`)].filter(
    (part) => part !== '',
  );
  const edited = message.editedAt !== null ? ' (edited)' : '';
  return `${message.author.fullName}, ${time}${edited}: ${parts.join(', ')}`;
}
