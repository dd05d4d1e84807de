import type { Channel } from '../records';

// The signed-in user's unread total, summed from the server's counts. Refresh
// requests are coalesced: each restarts a 250 ms timer, and only the newest
// started load may change the total (a slower older answer is dropped).

export const UNREAD_DEBOUNCE_MS = 250;

export interface UnreadCounterOptions {
  /** Loads the active conversations (never the archived ones). */
  readonly loadActive: () => Promise<readonly Channel[]>;
  /** Told the total after every refresh and reset: the navigation badge and the desktop host. */
  readonly publish: (total: number) => void;
  readonly delayMs?: number;
}

export interface UnreadCounter {
  /** Asks for a refresh; bursts make one request. */
  refresh(): void;
  /** Back to 0 (sign-out); an answer still on its way is dropped. */
  reset(): void;
  total(): number;
  channel(id: string): Channel | undefined;
  subscribe(listener: (total: number) => void): () => void;
  /**
   * Told after every load (and reset), whether the total changed or not (one conversation's count may
   * have), with the time the load started: its counts include every message heard before then.
   */
  onLoaded(listener: (startedAt: number) => void): () => void;
  dispose(): void;
}

export function createUnreadCounter({ loadActive, publish, delayMs = UNREAD_DEBOUNCE_MS }: UnreadCounterOptions): UnreadCounter {
  let timer: ReturnType<typeof setTimeout> | null = null;
  let generation = 0;
  let total = 0;
  let channels = new Map<string, Channel>();
  const listeners = new Set<(total: number) => void>();
  const loadListeners = new Set<(startedAt: number) => void>();

  const settle = (next: number, startedAt: number) => {
    const changed = next !== total;
    total = next;
    publish(total);
    if (changed) for (const listener of [...listeners]) listener(total);
    for (const listener of [...loadListeners]) listener(startedAt);
  };

  const run = async () => {
    generation += 1;
    const mine = generation;
    const startedAt = Date.now();
    let list: readonly Channel[];
    try {
      list = await loadActive();
    } catch {
      return;
    }
    if (mine !== generation) return;
    channels = new Map(list.map((channel) => [channel.id, channel]));
    settle(
      list.reduce((sum, channel) => sum + Math.max(0, channel.unreadCount), 0),
      startedAt,
    );
  };

  const cancel = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  return {
    refresh() {
      cancel();
      timer = setTimeout(() => {
        timer = null;
        void run();
      }, delayMs);
    },
    reset() {
      cancel();
      generation += 1;
      channels = new Map();
      settle(0, Date.now());
    },
    total: () => total,
    channel: (id) => channels.get(id),
    subscribe(listener) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    onLoaded(listener) {
      loadListeners.add(listener);
      return () => {
        loadListeners.delete(listener);
      };
    },
    dispose() {
      cancel();
      generation += 1;
      listeners.clear();
      loadListeners.clear();
    },
  };
}
