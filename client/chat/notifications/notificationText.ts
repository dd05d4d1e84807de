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
}

export function notificationTitle({ sender, groupName }: Pick<NotificationFacts, 'sender' | 'groupName'>): string {
  return groupName ? `${sender} · ${groupName}` : sender;
}

export function notificationBody({ body, attachmentCount, allImages }: Omit<NotificationFacts, 'sender' | 'groupName'>): string {
  const text = (body ?? '').replace(/\s+/g, ' ').trim();
  if (text !== '') return text.length <= BODY_LIMIT ? text : `${text.slice(0, BODY_LIMIT - 1)}…`;
  if (attachmentCount === 0) return 'New message';
  const noun = allImages ? 'photo' : 'file';
  return attachmentCount === 1 ? `📎 Sent a ${noun}` : `📎 Sent ${attachmentCount} ${noun}s`;
}
