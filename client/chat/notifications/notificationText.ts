// The title and body of a desktop notification for one message.

export const BODY_LIMIT = 140;

export interface NotificationFacts {
  readonly sender: string;
  /** The group's name; null for direct messages and unnamed or unknown groups. */
  readonly groupName: string | null;
  readonly body: string | null;
  readonly attachmentCount: number;
  /** At least one attachment, and every one an image. */
  readonly allImages: boolean;
  /** Messages in the conversation since its notification was last withdrawn, this one included; 1 when left out. */
  readonly count?: number;
}

export function notificationTitle({ sender, groupName }: Pick<NotificationFacts, 'sender' | 'groupName'>): string {
  return groupName ? `${sender} · ${groupName}` : sender;
}

/** One message's line; a conversation's later messages put their number above the newest. */
export function notificationBody({ count = 1, ...facts }: Omit<NotificationFacts, 'sender' | 'groupName'>): string {
  const newest = messageLine(facts);
  return count > 1 ? `${count} new messages\n${newest}` : newest;
}

function messageLine({ body, attachmentCount, allImages }: Omit<NotificationFacts, 'sender' | 'groupName' | 'count'>): string {
  const text = (body ?? '').replace(/\s+/g, ' ').trim();
  if (text !== '') return text.length <= BODY_LIMIT ? text : `${text.slice(0, BODY_LIMIT - 1)}…`;
  if (attachmentCount === 0) return 'New message';
  const noun = allImages ? 'photo' : 'file';
  return attachmentCount === 1 ? `📎 Sent a ${noun}` : `📎 Sent ${attachmentCount} ${noun}s`;
}
