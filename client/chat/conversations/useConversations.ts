import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isInView, onCameIntoView } from '../../core/desktop/panelVisible';
import { channels } from '../../core/transport/catalogue';
import type { Channel } from '../records';
import { openConversation } from './openConversation';
import { createThrottle, LIST_RELOAD_INTERVAL_MS } from './throttle';
import { markRead } from './unreadStore';

export interface Conversations {
  /** Null until the first list has arrived; the server's order. */
  readonly list: readonly Channel[] | null;
  readonly archived: boolean;
  readonly selectedId: string | null;
  readonly selected: Channel | null;
  readonly drawerOpen: boolean;
  /** Reloads the list at once; `selectId` is selected once a list holds it, whichever reload brings that list. */
  reload(selectId?: string): void;
  /** Reloads for a live change, at most once per interval; `readFirst` marks the open conversation read first when it is in view. */
  refresh(options?: { readonly readFirst?: boolean }): void;
  select(id: string): void;
  toggleArchived(): void;
  setDrawerOpen(open: boolean): void;
  /** Marks the selected conversation read now (panel shown, message seen) and zeroes its count here; settles when the server has answered. */
  markSelectedRead(): Promise<void>;
  /** Current values for event handlers, whenever they run. */
  current(): { selectedId: string | null; archived: boolean };
}

/** A conversation to select once a list has it. */
interface Choice {
  readonly id: string;
  /** The address's request: taken only from the view shown. A conversation just created or named by a request is looked for in the other view too. */
  readonly onlyIfListed: boolean;
}

const lists = (list: readonly Channel[], id: string | null) => id !== null && list.some((channel) => channel.id === id);

/**
 * The chat page's conversation list and selection. `requested` (the address's
 * conversation) is selected by the first list that arrives and holds it.
 * Conversations are marked read only while the page is in view.
 */
export function useConversations(requested: string | null): Conversations {
  const [list, setList] = useState<readonly Channel[] | null>(null);
  const [archived, setArchived] = useState(false);
  const [selectedId, setSelectedId] = useState<string | null>(null);
  const [drawerOpen, setDrawerOpen] = useState(true);

  const choice = useRef<Choice | null>(requested !== null ? { id: requested, onlyIfListed: true } : null);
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
      if (selectId !== undefined) choice.current = { id: selectId, onlyIfListed: false };
      generation.current += 1;
      const mine = generation.current;
      const view = archivedRef.current;
      // An older answer that arrives after a newer one would bring back an older list.
      const overtaken = () => !mounted.current || mine !== generation.current;

      const show = (result: readonly Channel[], chosen: string | null) => {
        const selectedNow = selectedRef.current;
        const next = chosen ?? (lists(result, selectedNow) ? selectedNow : (result[0]?.id ?? null));
        setList(result);
        if (chosen !== null) setDrawerOpen(false);
        if (next !== selectedNow) choose(next);
      };

      const answered = async (result: unknown) => {
        if (overtaken() || !Array.isArray(result)) return;
        const wanted = choice.current;
        if (wanted === null || lists(result, wanted.id)) {
          choice.current = null;
          show(result, wanted?.id ?? null);
          return;
        }
        if (!wanted.onlyIfListed) {
          // Created or restored while the other view is shown: switch to the view that holds it.
          const other: unknown = await channels.list<Channel[]>({ archived: !view }).catch(() => null);
          if (overtaken()) return;
          if (Array.isArray(other) && lists(other, wanted.id)) {
            choice.current = null;
            archivedRef.current = !view;
            setArchived(!view);
            show(other, wanted.id);
            return;
          }
        }
        choice.current = null;
        show(result, null);
      };

      channels.list<Channel[]>({ archived: view }).then(answered, () => undefined);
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

  const markSelectedRead = useCallback(async () => {
    const id = selectedRef.current;
    if (id === null) return;
    zeroLocally(id);
    await markRead(id);
  }, [zeroLocally]);

  // A conversation selected while the page is in view is read: on the server, and here at once.
  // Selected while hidden it stays unread until the page comes into view.
  useEffect(() => {
    openConversation.set(selectedId);
    if (selectedId === null || !isInView()) return;
    void markRead(selectedId);
    zeroLocally(selectedId);
  }, [selectedId, zeroLocally]);
  useEffect(() => () => openConversation.set(null), []);
  useEffect(() => onCameIntoView(() => void markSelectedRead()), [markSelectedRead]);

  // Live changes: one reload per interval however many arrive.
  const readBeforeReload = useRef(false);
  const throttle = useMemo(
    () =>
      createThrottle(() => {
        const readFirst = readBeforeReload.current && isInView();
        readBeforeReload.current = false;
        // Read first, so the reloaded list already counts the open conversation as read.
        if (readFirst) void markSelectedRead().finally(() => reload());
        else reload();
      }, LIST_RELOAD_INTERVAL_MS),
    [markSelectedRead, reload],
  );
  useEffect(() => () => throttle.cancel(), [throttle]);
  const refresh = useCallback(
    (options: { readonly readFirst?: boolean } = {}) => {
      if (options.readFirst === true) readBeforeReload.current = true;
      throttle.request();
    },
    [throttle],
  );

  const select = useCallback(
    (id: string) => {
      choice.current = null;
      choose(id);
      setDrawerOpen(false);
    },
    [choose],
  );

  const toggleArchived = useCallback(() => {
    archivedRef.current = !archivedRef.current;
    setArchived(archivedRef.current);
    choice.current = null;
    choose(null);
    reload();
  }, [choose, reload]);

  const current = useCallback(() => ({ selectedId: selectedRef.current, archived: archivedRef.current }), []);

  const selected = list?.find((channel) => channel.id === selectedId) ?? null;
  return { list, archived, selectedId, selected, drawerOpen, reload, refresh, select, toggleArchived, setDrawerOpen, markSelectedRead, current };
}
