import { useCallback, useEffect, useRef, useState } from 'react';
import { readMessage } from '../../core/realtime';
import { messages as messageCalls } from '../../core/transport/catalogue';
import type { ChatMessage } from '../records';
import { applyChange, mergeArrived, type LiveChange } from './liveChanges';

/** What the last change of the messages was: older pages keep the reader's place, every other change goes to the end. */
export type TimelineChange = 'load' | 'append' | 'replace' | 'remove' | 'older';

export interface Timeline {
  /** Null while loading (or nothing selected); oldest first. */
  readonly messages: readonly ChatMessage[] | null;
  readonly change: { readonly kind: TimelineChange; readonly serial: number };
  readonly hasOlder: boolean;
  readonly loadingOlder: boolean;
  refetch(): void;
  loadOlder(): void;
  append(message: ChatMessage): void;
  replace(message: ChatMessage): void;
  remove(ids: readonly string[]): void;
}

const readPage = (page: unknown): ChatMessage[] =>
  Array.isArray(page) ? page.map(readMessage).filter((message): message is ChatMessage => message !== null) : [];

/**
 * The messages of the selected conversation; answers for a conversation no
 * longer selected are dropped. Live changes that arrive while the newest page
 * is on its way (the first load, a refetch after a reconnect) are applied to
 * that page when it comes, so none is lost.
 */
export function useTimeline(selectedId: string | null): Timeline {
  const [messages, setMessages] = useState<readonly ChatMessage[] | null>(null);
  const [change, setChange] = useState<Timeline['change']>({ kind: 'load', serial: 0 });
  const [hasOlder, setHasOlder] = useState(true);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const selectedRef = useRef(selectedId);
  const olderFor = useRef<string | null>(null);

  // Operations read the newest array here, so one that changes nothing says nothing.
  const current = useRef<readonly ChatMessage[] | null>(null);
  const commit = useCallback((next: readonly ChatMessage[] | null, kind: TimelineChange | null) => {
    current.current = next;
    setMessages(next);
    if (kind !== null) setChange((last) => ({ kind, serial: last.serial + 1 }));
  }, []);

  // Live changes since the oldest newest-page request still on its way, each
  // numbered; a page takes those made after its request started. `pending`:
  // each request on its way with the number of changes made before it.
  const arrived = useRef<{ at: number; change: LiveChange }[]>([]);
  const changes = useRef(0);
  const pending = useRef(new Map<number, number>());
  const requests = useRef(0);
  const applied = useRef(0);

  const record = useCallback((live: LiveChange) => {
    changes.current += 1;
    if (pending.current.size > 0) arrived.current.push({ at: changes.current, change: live });
  }, []);

  const fetchNewest = useCallback(
    (id: string) => {
      requests.current += 1;
      const request = requests.current;
      const since = changes.current;
      const waiting = pending.current;
      waiting.set(request, since);
      const settle = () => {
        if (!waiting.delete(request) || waiting !== pending.current) return;
        const oldest = Math.min(...waiting.values());
        arrived.current = arrived.current.filter((entry) => entry.at > oldest);
      };
      messageCalls.list(id).then(
        (page) => {
          // Another conversation chosen since, or a later request answered first: this page is not what is shown.
          const stale = waiting !== pending.current || request < applied.current;
          const later = arrived.current.filter((entry) => entry.at > since).map((entry) => entry.change);
          settle();
          if (stale) return;
          applied.current = request;
          commit(mergeArrived(readPage(page), later), 'load');
          setHasOlder(true);
        },
        () => settle(),
      );
    },
    [commit],
  );

  useEffect(() => {
    selectedRef.current = selectedId;
    olderFor.current = null;
    pending.current = new Map();
    arrived.current = [];
    commit(null, null);
    setLoadingOlder(false);
    if (selectedId !== null) fetchNewest(selectedId);
  }, [selectedId, fetchNewest, commit]);

  const refetch = useCallback(() => {
    if (selectedRef.current !== null) fetchNewest(selectedRef.current);
  }, [fetchNewest]);

  const loadOlder = useCallback(() => {
    const id = selectedRef.current;
    const first = current.current?.[0];
    if (id === null || first === undefined || !hasOlder || olderFor.current === id) return;
    olderFor.current = id;
    setLoadingOlder(true);
    messageCalls.list(id, first.id).then(
      (page) => {
        if (selectedRef.current !== id) return;
        olderFor.current = null;
        setLoadingOlder(false);
        const older = readPage(page);
        if (older.length === 0) {
          setHasOlder(false);
          return;
        }
        const now = current.current ?? [];
        const known = new Set(now.map((message) => message.id));
        commit([...older.filter((message) => !known.has(message.id)), ...now], 'older');
      },
      () => {
        if (selectedRef.current !== id) return;
        olderFor.current = null;
        setLoadingOlder(false);
      },
    );
  }, [hasOlder, commit]);

  const live = useCallback(
    (change: LiveChange, kind: TimelineChange) => {
      record(change);
      const now = current.current;
      if (now === null) return;
      const next = applyChange(now, change);
      if (next !== now) commit(next, kind);
    },
    [record, commit],
  );

  const append = useCallback(
    (message: ChatMessage) => {
      if (message.channelId === selectedRef.current) live({ kind: 'append', message }, 'append');
    },
    [live],
  );

  const replace = useCallback((message: ChatMessage) => live({ kind: 'replace', message }, 'replace'), [live]);

  const remove = useCallback((ids: readonly string[]) => live({ kind: 'remove', ids }, 'remove'), [live]);

  return { messages, change, hasOlder, loadingOlder, refetch, loadOlder, append, replace, remove };
}
