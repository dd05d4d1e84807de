import { useCallback, useEffect, useRef, useState } from 'react';
import { channels } from '../../core/transport/catalogue';
import type { Channel } from '../records';
import { openConversation } from './openConversation';
import { markRead } from './unreadStore';

export interface Conversations {
  /** Null until the first list has arrived; the server's order. */
  readonly list: readonly Channel[] | null;
  readonly archived: boolean;
  readonly selectedId: string | null;
  readonly selected: Channel | null;
  readonly drawerOpen: boolean;
  reload(selectId?: string): void;
  select(id: string): void;
  toggleArchived(): void;
  setDrawerOpen(open: boolean): void;
  /** Marks the selected conversation read now (panel shown, message seen) and zeroes its count here; settles when the server has answered. */
  markSelectedRead(): Promise<void>;
  /** Current values for event handlers, whenever they run. */
  current(): { selectedId: string | null; archived: boolean };
}

/**
 * The chat page's conversation list and selection. `requested` is honoured by
 * the first reload only.
 */
export function useConversations(requested: string | null): Conversations {
  const [list, setList] = useState<readonly Channel[] | null>(null);
  const [archived, setArchived] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [drawerOpen, setDrawerOpen] = useState(true);

  const requestedRef = useRef(requested);
  const selectedRef = useRef<string | null>(null);
  const archivedRef = useRef(false);
  const generation = useRef(0);
  const mounted = useRef(true);

  const choose = useCallback((id: string | null) => {
    selectedRef.current = id;
    setSelectedId(id);
  }, []);

  const zeroLocally = useCallback((id: string) => {
    setList((current) => current?.map((channel) => (channel.id === id && channel.unreadCount !== 0 ? { ...channel, unreadCount: 0 } : channel)) ?? current);
  }, []);

  const reload = useCallback(
    (selectId?: string) => {
      const wanted = requestedRef.current;
      requestedRef.current = null;
      generation.current += 1;
      const mine = generation.current;
      channels.list<Channel[]>({ archived: archivedRef.current }).then(
        (result) => {
          // An older answer that arrives after a newer one would bring back an older list.
          if (!mounted.current || mine !== generation.current || !Array.isArray(result)) return;
          const selectedNow = selectedRef.current;
          const has = (id: string | null) => id !== null && result.some((channel) => channel.id === id);
          let next: string | null;
          if (selectId !== undefined) next = selectId;
          else if (has(wanted)) next = wanted;
          else next = has(selectedNow) ? selectedNow : (result[0]?.id ?? null);
          setList(result);
          if (selectId !== undefined || has(wanted)) setDrawerOpen(false);
          if (next !== selectedNow) choose(next);
        },
        () => undefined,
      );
    },
    [choose],
  );

  useEffect(() => {
    mounted.current = true;
    reload();
    return () => {
      mounted.current = false;
    };
  }, [reload]);

  // A newly selected conversation is read: on the server, and here at once.
  useEffect(() => {
    openConversation.set(selectedId);
    if (selectedId === null) return;
    void markRead(selectedId);
    zeroLocally(selectedId);
  }, [selectedId, zeroLocally]);
  useEffect(() => () => openConversation.set(null), []);

  const select = useCallback(
    (id: string) => {
      choose(id);
      setDrawerOpen(false);
    },
    [choose],
  );

  const toggleArchived = useCallback(() => {
    archivedRef.current = !archivedRef.current;
    setArchived(archivedRef.current);
    choose(null);
    reload();
  }, [choose, reload]);

  const markSelectedRead = useCallback(async () => {
    const id = selectedRef.current;
    if (id === null) return;
    zeroLocally(id);
    await markRead(id);
  }, [zeroLocally]);

  const current = useCallback(() => ({ selectedId: selectedRef.current, archived: archivedRef.current }), []);

  const selected = list?.find((channel) => channel.id === selectedId) ?? null;
  return { list, archived, selectedId, selected, drawerOpen, reload, select, toggleArchived, setDrawerOpen, markSelectedRead, current };
}
