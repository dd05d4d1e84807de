import { useCallback, useEffect, useRef, useState } from 'react';
import { readMessage } from '../../core/realtime';
import { messages as messageCalls } from '../../core/transport/catalogue';
import type { ChatMessage } from '../records';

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

/** The messages of the selected conversation; answers for a conversation no longer selected are dropped. */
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

  const fetchNewest = useCallback(
    (id: string) => {
      messageCalls.list(id).then(
        (page) => {
          if (selectedRef.current !== id) return;
          commit(readPage(page), 'load');
          setHasOlder(true);
        },
        () => undefined,
      );
    },
    [commit],
  );

  useEffect(() => {
    selectedRef.current = selectedId;
    olderFor.current = null;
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

  const append = useCallback(
    (message: ChatMessage) => {
      const now = current.current;
      if (message.channelId !== selectedRef.current || now === null || now.some((known) => known.id === message.id)) return;
      commit([...now, message], 'append');
    },
    [commit],
  );

  const replace = useCallback(
    (message: ChatMessage) => {
      const now = current.current;
      if (now === null || !now.some((known) => known.id === message.id)) return;
      commit(now.map((known) => (known.id === message.id ? message : known)), 'replace');
    },
    [commit],
  );

  const remove = useCallback(
    (ids: readonly string[]) => {
      const gone = new Set(ids);
      const now = current.current;
      if (now === null || !now.some((known) => gone.has(known.id))) return;
      commit(now.filter((known) => !gone.has(known.id)), 'remove');
    },
    [commit],
  );

  return { messages, change, hasOlder, loadingOlder, refetch, loadOlder, append, replace, remove };
}
