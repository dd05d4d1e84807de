import { vi } from 'vitest';
import type { StreamMessage } from './events';
import type { StreamSocket } from './stream';

// Example events shared by the tests of everything that listens to the stream.

export function makeStreamMessage(overrides: Partial<StreamMessage> = {}): StreamMessage {
  return {
    id: 'm-1',
    channelId: 'c-1',
    author: { id: 'u-2', fullName: 'Grace Hopper', avatarUrl: null },
    body: 'Hello',
    attachments: [],
    createdAt: '2026-12-15T10:00:00.000Z',
    editedAt: null,
    ...overrides,
  };
}

export const frame = (type: string, data: unknown = null): string => JSON.stringify({ type, data });

/** A socket a test opens, feeds and closes by hand. */
export class FakeSocket implements StreamSocket {
  readyState = 0;
  onopen: StreamSocket['onopen'] = null;
  onmessage: StreamSocket['onmessage'] = null;
  onclose: StreamSocket['onclose'] = null;
  onerror: StreamSocket['onerror'] = null;
  closeCalls = 0;

  constructor(readonly address: string) {}

  open(): void {
    this.readyState = 1;
    this.onopen?.(new Event('open'));
  }
  receive(text: string): void {
    this.onmessage?.(new MessageEvent('message', { data: text }));
  }
  /** The connection ends (server restart, refused, dropped), with the server's close code and reason when it gave them. */
  drop(code?: number, reason?: string): void {
    this.readyState = 3;
    this.onclose?.(new CloseEvent('close', { code, reason }));
  }
  fail(): void {
    this.onerror?.(new Event('error'));
  }
  close(): void {
    this.closeCalls += 1;
    if (this.readyState === 3) return;
    this.readyState = 3;
    this.onclose?.(new CloseEvent('close'));
  }
}

/** Replaces `WebSocket` with `FakeSocket`s until `vi.unstubAllGlobals()`; answers the list of sockets opened so far. */
export function stubWebSockets(): FakeSocket[] {
  const sockets: FakeSocket[] = [];
  vi.stubGlobal(
    'WebSocket',
    vi.fn(function (this: unknown, address: string) {
      const socket = new FakeSocket(address);
      sockets.push(socket);
      return socket;
    }),
  );
  return sockets;
}
