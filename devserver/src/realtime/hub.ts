/**
 * Who is listening, and who gets which event. The hub knows nothing about sockets: a
 * connection is anything that can take a text frame and be closed, so the fan-out rules
 * are tested with plain objects and the WebSocket route is a thin adapter.
 */
export interface Connection {
  /** One text frame, as UTF-8. */
  send(text: Buffer): void;
  close(code: number, reason: string): void;
}

/** One event as it goes out: `{type, data}`; the event types and payloads are the features' business. */
export interface Frame {
  type: string;
  data: unknown;
}

interface Entry {
  userId: string;
  tokenId: string;
  connection: Connection;
}

export const CLOSE_UNAUTHORIZED = 4401;
/** The user may no longer read the chat (their role lost the module, or they left the company); the client stops reconnecting. */
export const CLOSE_FORBIDDEN = 4403;
/** Sent to a user's oldest stream when a newer one would pass the cap. */
export const CLOSE_TOO_MANY = 4429;
/** Open streams kept per user: a desktop, a phone and a few browser tabs. */
export const MAX_STREAMS_PER_USER = 10;

export class Hub {
  private readonly byUser = new Map<string, Set<Entry>>();
  private streamsChanged: (userId: string) => void = () => undefined;

  /** Hears when a user's first stream opens and when their last one closes (presence follows it). */
  onStreamsChanged(listener: (userId: string) => void): void {
    this.streamsChanged = listener;
  }

  /**
   * Registers a connection; the returned function unregisters it. A user over the cap loses
   * their oldest stream, which gets nothing more from the moment it is closed.
   */
  add(userId: string, tokenId: string, connection: Connection): () => void {
    const entry: Entry = { userId, tokenId, connection };
    let entries = this.byUser.get(userId);
    if (!entries) {
      entries = new Set();
      this.byUser.set(userId, entries);
    }
    const first = entries.size === 0;
    while (entries.size >= MAX_STREAMS_PER_USER) {
      const oldest = entries.values().next().value!;
      entries.delete(oldest);
      oldest.connection.close(CLOSE_TOO_MANY, 'Too many open streams');
    }
    entries.add(entry);
    if (first) this.streamsChanged(userId);
    return () => {
      const current = this.byUser.get(userId);
      if (!current?.delete(entry)) return;
      if (current.size === 0) this.lastClosed(userId);
    };
  }

  /** Sends one frame to every connection of each listed user, once per user; the frame is encoded once for all. */
  publish(userIds: Iterable<string>, frame: Frame): number {
    const text = Buffer.from(JSON.stringify(frame));
    let sent = 0;
    for (const userId of new Set(userIds)) {
      for (const entry of this.byUser.get(userId) ?? []) {
        try {
          entry.connection.send(text);
          sent += 1;
        } catch {
          // A broken connection is cleaned up by its own close handler.
        }
      }
    }
    return sent;
  }

  /** Closes the connections opened with a token that has just been revoked. */
  closeToken(tokenId: string): void {
    for (const [userId, entries] of [...this.byUser]) {
      for (const entry of [...entries]) {
        if (entry.tokenId === tokenId) this.close(userId, entry, CLOSE_UNAUTHORIZED, 'Signed out');
      }
    }
  }

  /** Closes every connection of a user who may no longer read the chat, with the reason they are told. */
  closeUser(userId: string, reason: string): void {
    for (const entry of [...(this.byUser.get(userId) ?? [])]) this.close(userId, entry, CLOSE_FORBIDDEN, reason);
  }

  /** Closes one connection, which gets nothing more from this moment on (its socket's close handshake takes a while). */
  private close(userId: string, entry: Entry, code: number, reason: string): void {
    const entries = this.byUser.get(userId);
    const removed = entries?.delete(entry) === true;
    entry.connection.close(code, reason);
    if (removed && entries!.size === 0) this.lastClosed(userId);
  }

  private lastClosed(userId: string): void {
    this.byUser.delete(userId);
    this.streamsChanged(userId);
  }

  /** The users with at least one open stream. */
  connectedUsers(): string[] {
    return [...this.byUser.keys()];
  }

  /** Whether the user has at least one open stream. */
  isConnected(userId: string): boolean {
    return (this.byUser.get(userId)?.size ?? 0) > 0;
  }

  connectionCount(): number {
    let count = 0;
    for (const entries of this.byUser.values()) count += entries.size;
    return count;
  }
}
