import type { KeptCollection } from '../../core/session/keptRecords';
import { ApiError } from '../../core/transport/ApiError';
import type { Attachment, ChatMessage } from '../records';

// The messages a user has sent that the server has not confirmed yet, as a
// state machine without React. Each message carries an id of its own
// (`clientMessageId`) so that a post repeated after an ambiguous failure is
// stored once by a server that knows the id. Every message is written to the
// device before its first post and stays until the server has it, so a crash
// loses nothing. Messages go one at a time, oldest first, and within a
// conversation strictly in order; a refusal (4xx) stops that message only.

export type EntryState = 'sending' | 'queued' | 'stopped' | 'sent';

export interface OutboxEntry {
  readonly clientMessageId: string;
  readonly channelId: string;
  readonly body: string | null;
  readonly attachments: readonly Attachment[];
  readonly createdAt: string;
  /** Creation order, kept across restarts. */
  readonly order: number;
  readonly state: EntryState;
  /** Why the server refused it (stopped). */
  readonly error: string | null;
  /** The server's record, once sent (shown until the timeline holds it). */
  readonly message: ChatMessage | null;
}

/** What is kept on the device: an entry without its passing state. */
export interface KeptEntry {
  readonly clientMessageId: string;
  readonly channelId: string;
  readonly body: string | null;
  readonly attachments: readonly Attachment[];
  readonly createdAt: string;
  readonly order: number;
  readonly error: string | null;
}

export interface OutboxSnapshot {
  /** Oldest first. */
  readonly entries: readonly OutboxEntry[];
  /** While the server asks to wait (429): the seconds it said, told once. */
  readonly slowDown: { readonly seconds: number } | null;
}

export interface OutboxTransport {
  /** Posts the message; answers the server's record as it came (read with `readMessage`). */
  post(channelId: string, body: { body?: string; attachments?: readonly Attachment[]; clientMessageId: string }): Promise<unknown>;
}

export interface OutboxOptions {
  readonly transport: OutboxTransport;
  readonly kept: KeptCollection<KeptEntry>;
  readonly readMessage: (data: unknown) => ChatMessage | null;
  readonly newId?: () => string;
  readonly now?: () => number;
  /** A post without an answer by then counts as a network failure (it may still have arrived). */
  readonly timeoutMs?: number;
  /** The server's record of a message just sent, for the open timeline. */
  readonly onDelivered?: (message: ChatMessage) => void;
}

export interface Outbox {
  /** Settles when the kept entries are loaded (and being sent). */
  readonly ready: Promise<void>;
  snapshot(): OutboxSnapshot;
  subscribe(listener: () => void): () => void;
  /** Queues a message; it is written to the device before it is posted. */
  send(channelId: string, body: string | null, attachments: readonly Attachment[]): OutboxEntry;
  /** The server's record of one of ours arrived by another way (the event stream). */
  confirm(clientMessageId: string, message: ChatMessage): void;
  /** "Retry now" / "Retry": at once, a stopped message included. */
  retry(clientMessageId: string): void;
  remove(clientMessageId: string): void;
  /** A chance that the network is back (reconnected, online, panel shown): every waiting message at once. */
  wake(): void;
  /** Forgets sent entries whose messages the timeline now shows. */
  forget(messageIds: ReadonlySet<string>): void;
  /** Messages not yet with the server. */
  unsentCount(): number;
  dispose(): void;
}

export const DEFAULT_TIMEOUT_MS = 20_000;
const FIRST_BACKOFF_MS = 2_000;
const MAX_BACKOFF_MS = 60_000;
/** When a 429 names no wait. */
const DEFAULT_RETRY_AFTER_S = 10;

/** The wait before attempt `failures + 1`: doubling from 2 s, at most a minute. */
export function backoffMs(failures: number): number {
  return Math.min(MAX_BACKOFF_MS, FIRST_BACKOFF_MS * 2 ** Math.max(0, failures - 1));
}

type Outcome = { kind: 'sent'; message: ChatMessage } | { kind: 'retry' } | { kind: 'wait'; seconds: number } | { kind: 'refused'; reason: string };

/** What a failed post means for the message. */
export function outcomeOf(error: unknown): Outcome {
  if (!(error instanceof ApiError) || error.status === undefined) return { kind: 'retry' };
  const { status } = error;
  if (status === 429) return { kind: 'wait', seconds: error.retryAfterSeconds ?? DEFAULT_RETRY_AFTER_S };
  if (status === 408 || status === 401 || status >= 500) return { kind: 'retry' };
  return { kind: 'refused', reason: error.message };
}

const TIMED_OUT = Symbol('timed out');

interface Live extends OutboxEntry {
  readonly failures: number;
  readonly notBefore: number;
  /** Which attempt an answer belongs to; a late answer to an earlier one is dropped. */
  readonly attempt: number;
}

const kept = (entry: OutboxEntry): KeptEntry => ({
  clientMessageId: entry.clientMessageId,
  channelId: entry.channelId,
  body: entry.body,
  attachments: entry.attachments,
  createdAt: entry.createdAt,
  order: entry.order,
  error: entry.error,
});

const isKeptEntry = (value: unknown): value is KeptEntry => {
  if (typeof value !== 'object' || value === null) return false;
  const entry = value as Record<string, unknown>;
  return (
    typeof entry.clientMessageId === 'string' &&
    typeof entry.channelId === 'string' &&
    (entry.body === null || typeof entry.body === 'string') &&
    Array.isArray(entry.attachments) &&
    typeof entry.createdAt === 'string' &&
    typeof entry.order === 'number' &&
    (entry.error === null || typeof entry.error === 'string')
  );
};

export function createOutbox(options: OutboxOptions): Outbox {
  const now = options.now ?? (() => Date.now());
  const newId = options.newId ?? (() => crypto.randomUUID());
  const timeoutMs = options.timeoutMs ?? DEFAULT_TIMEOUT_MS;
  let entries: Live[] = [];
  let snapshot: OutboxSnapshot = { entries: [], slowDown: null };
  let holdUntil = 0;
  let slowDown: OutboxSnapshot['slowDown'] = null;
  let lastOrder = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let disposed = false;
  const listeners = new Set<() => void>();
  // Posts wait for their entry's write to the device.
  const written = new Map<string, Promise<unknown>>();

  const publish = () => {
    snapshot = { entries: [...entries], slowDown };
    for (const listener of [...listeners]) listener();
  };

  const update = (id: string, change: (entry: Live) => Live) => {
    entries = entries.map((entry) => (entry.clientMessageId === id ? change(entry) : entry));
  };

  const keep = (entry: OutboxEntry) => {
    const write = options.kept.put(entry.clientMessageId, kept(entry)).catch(() => undefined);
    written.set(entry.clientMessageId, write);
    return write;
  };
  const drop = (id: string) => {
    written.delete(id);
    void options.kept.remove(id).catch(() => undefined);
  };

  const schedule = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    if (disposed) return;
    const times = entries.filter((entry) => entry.state === 'queued').map((entry) => Math.max(entry.notBefore, holdUntil));
    if (slowDown !== null) times.push(holdUntil);
    if (times.length === 0) return;
    timer = setTimeout(pump, Math.max(0, Math.min(...times) - now()));
  };

  /**
   * Posts the oldest message whose time has come, unless one is on its way:
   * one post at a time keeps the server's order the order of writing. Within a
   * conversation nothing overtakes a message still waiting; a refused one
   * holds nothing back.
   */
  function pump() {
    timer = null;
    if (disposed) return;
    const at = now();
    if (slowDown !== null && at >= holdUntil) {
      slowDown = null;
      publish();
    }
    if (!entries.some((entry) => entry.state === 'sending')) {
      const waiting = new Set<string>();
      for (const entry of entries) {
        if (entry.state !== 'queued' || waiting.has(entry.channelId)) continue;
        waiting.add(entry.channelId);
        if (at >= entry.notBefore && at >= holdUntil) {
          void attempt(entry.clientMessageId);
          break;
        }
      }
    }
    schedule();
  }

  async function attempt(id: string) {
    const entry = entries.find((candidate) => candidate.clientMessageId === id);
    if (entry === undefined) return;
    const attemptNo = entry.attempt + 1;
    update(id, (live) => ({ ...live, state: 'sending', attempt: attemptNo }));
    publish();
    let outcome: Outcome;
    let timeout: ReturnType<typeof setTimeout> | undefined;
    try {
      await written.get(id);
      const answer = await Promise.race([
        options.transport.post(entry.channelId, {
          ...(entry.body !== null ? { body: entry.body } : {}),
          ...(entry.attachments.length > 0 ? { attachments: entry.attachments } : {}),
          clientMessageId: entry.clientMessageId,
        }),
        new Promise<typeof TIMED_OUT>((resolve) => {
          timeout = setTimeout(() => resolve(TIMED_OUT), timeoutMs);
        }),
      ]);
      const message = answer === TIMED_OUT ? null : options.readMessage(answer);
      // An answer that cannot be read: the message is probably stored; a repeat finds it.
      outcome = message !== null ? { kind: 'sent', message } : { kind: 'retry' };
    } catch (error) {
      outcome = outcomeOf(error);
    } finally {
      clearTimeout(timeout);
    }
    const current = entries.find((candidate) => candidate.clientMessageId === id);
    if (disposed || current === undefined || current.attempt !== attemptNo || current.state !== 'sending') return;
    settle(current, outcome);
    pump();
  }

  function settle(entry: Live, outcome: Outcome) {
    const id = entry.clientMessageId;
    switch (outcome.kind) {
      case 'sent':
        update(id, (live) => ({ ...live, state: 'sent', error: null, message: outcome.message }));
        drop(id);
        publish();
        options.onDelivered?.(outcome.message);
        return;
      case 'retry': {
        const failures = entry.failures + 1;
        update(id, (live) => ({ ...live, state: 'queued', failures, notBefore: now() + backoffMs(failures) }));
        break;
      }
      case 'wait':
        holdUntil = Math.max(holdUntil, now() + outcome.seconds * 1000);
        slowDown ??= { seconds: outcome.seconds };
        update(id, (live) => ({ ...live, state: 'queued' }));
        break;
      case 'refused':
        update(id, (live) => ({ ...live, state: 'stopped', error: outcome.reason }));
        void keep(entries.find((live) => live.clientMessageId === id)!);
        break;
    }
    publish();
  }

  const fromKept = (entry: KeptEntry): Live => ({
    ...entry,
    attachments: entry.attachments,
    state: entry.error === null ? 'queued' : 'stopped',
    message: null,
    failures: 0,
    notBefore: 0,
    attempt: 0,
  });

  const ready = options.kept
    .all()
    .catch(() => [])
    .then((stored) => {
      if (disposed) return;
      const known = new Set(entries.map((entry) => entry.clientMessageId));
      const loaded = stored.filter(isKeptEntry).filter((entry) => !known.has(entry.clientMessageId)).map(fromKept);
      if (loaded.length === 0) return;
      entries = [...loaded, ...entries].sort((a, b) => a.order - b.order);
      lastOrder = Math.max(lastOrder, ...entries.map((entry) => entry.order));
      publish();
      pump();
    });

  return {
    ready,
    snapshot: () => snapshot,
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    send(channelId, body, attachments) {
      lastOrder = Math.max(lastOrder + 1, now());
      const entry: Live = {
        clientMessageId: newId(),
        channelId,
        body,
        attachments,
        createdAt: new Date(now()).toISOString(),
        order: lastOrder,
        state: 'queued',
        error: null,
        message: null,
        failures: 0,
        notBefore: 0,
        attempt: 0,
      };
      entries = [...entries, entry];
      void keep(entry);
      publish();
      pump();
      return entry;
    },
    confirm(clientMessageId, message) {
      const entry = entries.find((candidate) => candidate.clientMessageId === clientMessageId);
      if (entry === undefined || entry.state === 'sent') return;
      settle(entry, { kind: 'sent', message });
      pump();
    },
    retry(clientMessageId) {
      const entry = entries.find((candidate) => candidate.clientMessageId === clientMessageId);
      if (entry === undefined || (entry.state !== 'queued' && entry.state !== 'stopped')) return;
      const wasStopped = entry.state === 'stopped';
      update(clientMessageId, (live) => ({ ...live, state: 'queued', error: null, notBefore: 0 }));
      if (wasStopped) void keep(entries.find((live) => live.clientMessageId === clientMessageId)!);
      publish();
      pump();
    },
    remove(clientMessageId) {
      if (!entries.some((entry) => entry.clientMessageId === clientMessageId)) return;
      entries = entries.filter((entry) => entry.clientMessageId !== clientMessageId);
      drop(clientMessageId);
      publish();
      pump();
    },
    wake() {
      entries = entries.map((entry) => (entry.state === 'queued' ? { ...entry, notBefore: 0 } : entry));
      pump();
    },
    forget(messageIds) {
      const before = entries.length;
      entries = entries.filter((entry) => entry.message === null || !messageIds.has(entry.message.id));
      if (entries.length !== before) publish();
    },
    unsentCount: () => entries.filter((entry) => entry.state !== 'sent').length,
    dispose() {
      disposed = true;
      if (timer !== null) clearTimeout(timer);
      listeners.clear();
    },
  };
}
