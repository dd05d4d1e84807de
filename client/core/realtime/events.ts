// The frames of the event stream. Every frame that is a JSON object with a
// type reaches every listener, whatever its data: a `message` frame that one
// consumer cannot read still means "a conversation changed" to another. What a
// consumer reads from the data it reads through the checks below, which turn
// the data into a trusted record or nothing.

export interface RealtimeEvent {
  readonly type: string;
  /** As the server sent it; read it through `messageOf` / `deletedIdOf`. */
  readonly data: unknown;
}

export interface StreamAttachment {
  readonly id: string;
  readonly fileName: string;
  readonly mimeType: string;
  readonly sizeBytes: number;
  readonly fileUrl: string;
}

export interface StreamAuthor {
  readonly id: string;
  readonly fullName: string;
  readonly avatarUrl: string | null;
}

/** A message record with every member the chat reads, checked. */
export interface StreamMessage {
  readonly id: string;
  readonly channelId: string;
  readonly author: StreamAuthor;
  readonly body: string | null;
  readonly attachments: readonly StreamAttachment[];
  readonly createdAt: string;
  readonly editedAt: string | null;
}

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);
const isText = (value: unknown): value is string => typeof value === 'string' && value !== '';
const isTime = (value: unknown): value is string => typeof value === 'string' && !Number.isNaN(Date.parse(value));
const optionalText = (value: unknown): string | null | undefined => (value === null || value === undefined ? null : typeof value === 'string' ? value : undefined);

function attachmentOf(value: unknown): StreamAttachment | null {
  if (!isObject(value) || !isText(value.id) || typeof value.fileName !== 'string' || typeof value.mimeType !== 'string' || typeof value.fileUrl !== 'string') {
    return null;
  }
  const size = value.sizeBytes;
  return {
    id: value.id,
    fileName: value.fileName,
    mimeType: value.mimeType,
    sizeBytes: typeof size === 'number' && Number.isFinite(size) && size >= 0 ? size : 0,
    fileUrl: value.fileUrl,
  };
}

/** The message record in `data`, or null when a member the chat reads is missing or of the wrong kind. */
export function readMessage(data: unknown): StreamMessage | null {
  if (!isObject(data) || !isText(data.id) || !isText(data.channelId) || !isTime(data.createdAt)) return null;
  const author = data.author;
  if (!isObject(author) || !isText(author.id) || typeof author.fullName !== 'string') return null;
  const avatarUrl = optionalText(author.avatarUrl);
  const body = optionalText(data.body);
  const editedAt = data.editedAt === null || data.editedAt === undefined ? null : isTime(data.editedAt) ? data.editedAt : undefined;
  if (avatarUrl === undefined || body === undefined || editedAt === undefined) return null;
  const rawAttachments = data.attachments ?? [];
  if (!Array.isArray(rawAttachments)) return null;
  const attachments = rawAttachments.map(attachmentOf);
  if (attachments.some((attachment) => attachment === null)) return null;
  return {
    id: data.id,
    channelId: data.channelId,
    author: { id: author.id, fullName: author.fullName, avatarUrl },
    body,
    attachments: attachments as StreamAttachment[],
    createdAt: data.createdAt,
    editedAt,
  };
}

/** The record of a `message` or `message_edited` event, when it can be read. */
export function messageOf(event: RealtimeEvent): StreamMessage | null {
  return event.type === 'message' || event.type === 'message_edited' ? readMessage(event.data) : null;
}

/** The id of the message a `message_deleted` event removes, when it can be read. */
export function deletedIdOf(event: RealtimeEvent): string | null {
  if (event.type !== 'message_deleted' || !isObject(event.data)) return null;
  return isText(event.data.id) ? event.data.id : null;
}

/** The frame as an event, or null when the text is not a JSON object with a type. */
export function parseFrame(text: string): RealtimeEvent | null {
  let frame: unknown;
  try {
    frame = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(frame) || !isText(frame.type)) return null;
  // Made by the client on reopening; one from the server is not trusted.
  if (frame.type === 'reconnected') return null;
  return { type: frame.type, data: frame.data ?? null };
}
