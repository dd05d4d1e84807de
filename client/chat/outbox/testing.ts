import type { KeptCollection } from '../../core/session/keptRecords';
import { ApiError, NETWORK_FAILURE_TEXT } from '../../core/transport/ApiError';
import type { ChatMessage } from '../records';
import type { OutboxTransport } from './outbox';

// A fake device store and a fake chat server for the outbox's tests.

export function memoryKept<T>(): KeptCollection<T> & { readonly records: Map<string, T> } {
  const records = new Map<string, T>();
  return {
    records,
    all: async () => [...records.values()],
    put: async (id, value) => {
      records.set(id, structuredClone(value));
    },
    remove: async (id) => {
      records.delete(id);
    },
  };
}

export interface FakePost {
  readonly channelId: string;
  readonly body: { body?: string; clientMessageId: string };
  /** Stores the message as the server does (once per client id) and answers it. */
  answer(): void;
  /** Stores the message, then the answer is lost on the way. */
  loseAnswer(): void;
  /** A failure before the message reached the server. */
  fail(error: unknown): void;
}

export const serverError = (status: number, message = `Request failed: ${status}`, retryAfterSeconds?: number) =>
  new ApiError('server', message, status, retryAfterSeconds);
export const networkError = () => new ApiError('network', NETWORK_FAILURE_TEXT);

/** A server that holds every post until the test answers it, and stores each client id once. */
export function fakeServer() {
  const stored: ChatMessage[] = [];
  const posts: FakePost[] = [];
  const store = (channelId: string, body: FakePost['body']): ChatMessage => {
    const earlier = stored.find((message) => (message as { clientMessageId?: string }).clientMessageId === body.clientMessageId);
    if (earlier !== undefined) return earlier;
    const message = {
      id: `m${stored.length + 1}`,
      channelId,
      author: { id: 'me', fullName: 'Me', avatarUrl: null },
      body: body.body ?? null,
      attachments: [],
      createdAt: new Date().toISOString(),
      editedAt: null,
      clientMessageId: body.clientMessageId,
    };
    stored.push(message);
    return message;
  };
  const transport: OutboxTransport = {
    post: (channelId, body) =>
      new Promise((resolve, reject) => {
        const post: FakePost & { open: boolean } = {
          channelId,
          body,
          open: true,
          answer: () => {
            post.open = false;
            resolve(store(channelId, body));
          },
          loseAnswer: () => {
            post.open = false;
            store(channelId, body);
            reject(networkError());
          },
          fail: (error) => {
            post.open = false;
            reject(error);
          },
        };
        posts.push(post);
      }),
  };
  const open = () => posts.filter((post) => (post as { open?: boolean }).open === true);
  return {
    transport,
    stored,
    /** The posts not answered yet, oldest first. */
    open,
    /** The posts not answered yet, as "channel:text". */
    openTexts: () => open().map((post) => `${post.channelId}:${post.body.body ?? ''}`),
    /** What the server holds, as "channel:text", in its order. */
    storedTexts: () => stored.map((message) => `${message.channelId}:${message.body ?? ''}`),
  };
}
