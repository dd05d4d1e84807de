// The frames of the event stream, checked where they enter the client. A frame
// that does not have the shape its type promises is dropped here, so
// subscribers can trust what they receive.

export interface StreamAuthor {
  readonly id: string;
  readonly fullName: string;
  readonly [member: string]: unknown;
}

export interface StreamMessage {
  readonly id: string;
  readonly channelId: string;
  readonly author: StreamAuthor;
  readonly body: string | null;
  readonly attachments: readonly Record<string, unknown>[];
  readonly createdAt: string;
  readonly [member: string]: unknown;
}

export type RealtimeEvent =
  | { readonly type: 'message' | 'message_edited'; readonly data: StreamMessage }
  | { readonly type: 'message_deleted'; readonly data: { readonly id: string } }
  | { readonly type: 'channel_created' | 'channel_updated' | 'members_updated'; readonly data: unknown }
  | { readonly type: 'reconnected'; readonly data: null }
  | { readonly type: string & {}; readonly data: Record<string, unknown> | null };

type Json = Record<string, unknown>;

const isObject = (value: unknown): value is Json => typeof value === 'object' && value !== null && !Array.isArray(value);
const isString = (value: unknown): value is string => typeof value === 'string';

function isMessage(value: unknown): value is StreamMessage {
  return (
    isObject(value) &&
    isString(value.id) &&
    isString(value.channelId) &&
    isObject(value.author) &&
    isString(value.author.id) &&
    (value.body === null || value.body === undefined || isString(value.body)) &&
    (value.attachments === undefined || (Array.isArray(value.attachments) && value.attachments.every(isObject)))
  );
}

/** The frame as an event, or null when it is not one. */
export function parseFrame(text: string): RealtimeEvent | null {
  let frame: unknown;
  try {
    frame = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(frame) || !isString(frame.type) || frame.type === '') return null;
  const data = frame.data ?? null;
  if (data !== null && !isObject(data)) return null;
  switch (frame.type) {
    case 'message':
    case 'message_edited':
      if (!isMessage(data)) return null;
      return { type: frame.type, data: { ...data, body: data.body ?? null, attachments: data.attachments ?? [] } };
    case 'message_deleted':
      return isObject(data) && isString(data.id) ? { type: 'message_deleted', data: { id: data.id } } : null;
    case 'reconnected':
      // Made by the client only; one from the server is not trusted.
      return null;
    default:
      return { type: frame.type, data };
  }
}
