import { useCallback, useEffect, useRef, useState } from 'react';
import { readMessage } from '../../core/realtime';
import { messages as messageCalls } from '../../core/transport/catalogue';
import type { ChatMessage } from '../records';
import { applyChange, mergeArrived, type LiveChange } from './liveChanges';

/**
 * What the last change of the messages was: older and newer pages keep the
 * reader's place, a page around a message shows that message, every other
 * change goes to the end.
 */
export type TimelineChange = 'load' | 'append' | 'replace' | 'remove' | 'older' | 'newer' | 'around';

export interface Timeline {
  /** Null while loading (or nothing selected); oldest first. */
  readonly messages: readonly ChatMessage[] | null;
  readonly change: { readonly kind: TimelineChange; readonly serial: number };
  readonly hasOlder: boolean;
  readonly loadingOlder: boolean;
  /** Messages newer than the last one held are on the server: the page shown is not the newest. */
  readonly hasNewer: boolean;
  /** The message a page around it was opened for, until the newest page is shown again. */
  readonly focusId: string | null;
  refetch(): void;
  loadOlder(): void;
  loadNewer(): void;
  /** Opens `channelId` (now selected, or about to be) at the page around `messageId`. */
  openAt(channelId: string, messageId: string): void;
  /** Back to the newest page. */
  jumpToLatest(): void;
  append(message: ChatMessage): void;
  replace(message: ChatMessage): void;
  remove(ids: readonly string[]): void;
}

const readPage = (page: unknown): ChatMessage[] =>
  Array.isArray(page) ? page.map(readMessage).filter((message): message is ChatMessage => message !== null) : [];

interface Page {
  readonly messages: readonly ChatMessage[];
  readonly hasOlder: boolean;
  readonly hasNewer: boolean;
}

/** The live changes a page takes: a page short of the newest takes no new messages, they come with the pages after it. */
const changesFor = (page: Page, later: readonly LiveChange[]) => (page.hasNewer ? later.filter((change) => change.kind !== 'append') : later);

/**
 * The messages of the selected conversation; answers for a conversation no
 * longer selected are dropped. Live changes that arrive while a page is on its
 * way (the first load, a refetch after a reconnect, a page around a message,
 * a newer page) are applied to that page when it comes, so none is lost.
 * While the page shown is not the newest, a new message is not added after
 * it: the messages between are not loaded yet, and it comes with them.
 */
export function useTimeline(selectedId: string | null): Timeline {
  const [messages, setMessages] = useState<readonly ChatMessage[] | null>(null);
  const [change, setChange] = useState<Timeline['change']>({ kind: 'load', serial: 0 });
  const [hasOlder, setHasOlder] = useState(true);
  const [loadingOlder, setLoadingOlder] = useState(false);
  const [hasNewer, setHasNewer] = useState(false);
  const [focusId, setFocusId] = useState<string | null>(null);
  const selectedRef = useRef(selectedId);
  const olderFor = useRef<string | null>(null);
  const newerFor = useRef<string | null>(null);
  const atNewest = useRef(true);
  // Counts the whole pages shown, so an older page asked for before one comes is not put above it.
  const shown = useRef(0);
  // A conversation to open around a message once it is selected.
  const target = useRef<{ channelId: string; messageId: string } | null>(null);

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

  /**
   * Reads a page with `read` and hands it to `land` with the live changes made
   * since the request; `replaces`: a whole page, which makes the pages asked
   * for before it stale.
   */
  const fetchPage = useCallback(
    (read: () => Promise<Page>, land: (page: Page, later: readonly LiveChange[]) => void, replaces: boolean, failed: () => void = () => undefined) => {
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
      read().then(
        (page) => {
          // Another conversation chosen since, or a later request answered first: this page is not what is shown.
          const stale = waiting !== pending.current || request < applied.current;
          const later = arrived.current.filter((entry) => entry.at > since).map((entry) => entry.change);
          settle();
          if (stale) return;
          if (replaces) applied.current = request;
          land(page, later);
        },
        () => {
          const stale = waiting !== pending.current;
          settle();
          if (!stale) failed();
        },
      );
    },
    [],
  );

  const showPage = useCallback(
    (page: Page, later: readonly LiveChange[], kind: 'load' | 'around', focus: string | null) => {
      shown.current += 1;
      newerFor.current = null;
      atNewest.current = !page.hasNewer;
      commit(mergeArrived(page.messages, changesFor(page, later)), kind);
      setHasOlder(page.hasOlder);
      setHasNewer(page.hasNewer);
      setFocusId(focus);
    },
    [commit],
  );

  const fetchNewest = useCallback(
    (id: string) => {
      const read = async (): Promise<Page> => ({ messages: readPage(await messageCalls.list(id)), hasOlder: true, hasNewer: false });
      fetchPage(read, (page, later) => showPage(page, later, 'load', null), true);
    },
    [fetchPage, showPage],
  );

  const fetchAround = useCallback(
    (id: string, messageId: string) => {
      const read = async (): Promise<Page> => {
        const page = await messageCalls.page(id, { around: messageId });
        return { ...page, messages: readPage(page.messages) };
      };
      // A server that can't open at a message (or no longer has it) still shows the conversation.
      const failed = () => {
        if (selectedRef.current === id && current.current === null) fetchNewest(id);
      };
      fetchPage(read, (page, later) => showPage(page, later, 'around', messageId), true, failed);
    },
    [fetchPage, showPage, fetchNewest],
  );

  useEffect(() => {
    selectedRef.current = selectedId;
    olderFor.current = null;
    newerFor.current = null;
    pending.current = new Map();
    arrived.current = [];
    atNewest.current = true;
    shown.current += 1;
    commit(null, null);
    setLoadingOlder(false);
    setHasNewer(false);
    setFocusId(null);
    if (selectedId === null) return;
    const wanted = target.current;
    target.current = null;
    if (wanted !== null && wanted.channelId === selectedId) fetchAround(selectedId, wanted.messageId);
    else fetchNewest(selectedId);
  }, [selectedId, fetchNewest, fetchAround, commit]);

  // Away from the newest page a reconnect leaves the page as it is: "Jump to latest" reads the newest afresh.
  const refetch = useCallback(() => {
    if (selectedRef.current !== null && atNewest.current) fetchNewest(selectedRef.current);
  }, [fetchNewest]);

  const openAt = useCallback(
    (channelId: string, messageId: string) => {
      if (channelId === selectedRef.current) {
        target.current = null;
        fetchAround(channelId, messageId);
      } else {
        target.current = { channelId, messageId };
      }
    },
    [fetchAround],
  );

  const jumpToLatest = useCallback(() => {
    if (selectedRef.current !== null) fetchNewest(selectedRef.current);
  }, [fetchNewest]);

  const loadOlder = useCallback(() => {
    const id = selectedRef.current;
    const first = current.current?.[0];
    if (id === null || first === undefined || !hasOlder || olderFor.current === id) return;
    olderFor.current = id;
    const under = shown.current;
    setLoadingOlder(true);
    messageCalls.list(id, first.id).then(
      (page) => {
        if (selectedRef.current !== id) return;
        if (shown.current !== under) {
          olderFor.current = null;
          setLoadingOlder(false);
          return;
        }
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

  const loadNewer = useCallback(() => {
    const id = selectedRef.current;
    const last = current.current?.at(-1);
    if (id === null || last === undefined || atNewest.current || newerFor.current === id) return;
    newerFor.current = id;
    const read = async (): Promise<Page> => {
      const page = await messageCalls.page(id, { after: last.id });
      return { ...page, messages: readPage(page.messages) };
    };
    const land = (page: Page, later: readonly LiveChange[]) => {
      newerFor.current = null;
      const now = current.current ?? [];
      const known = new Set(now.map((message) => message.id));
      atNewest.current = !page.hasNewer;
      commit(mergeArrived([...now, ...page.messages.filter((message) => !known.has(message.id))], changesFor(page, later)), 'newer');
      setHasNewer(page.hasNewer);
    };
    fetchPage(read, land, false, () => {
      newerFor.current = null;
    });
  }, [fetchPage, commit]);

  const live = useCallback(
    (change: LiveChange, kind: TimelineChange) => {
      record(change);
      const now = current.current;
      if (now === null) return;
      if (change.kind === 'append' && !atNewest.current) return;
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

  return { messages, change, hasOlder, loadingOlder, hasNewer, focusId, refetch, loadOlder, loadNewer, openAt, jumpToLatest, append, replace, remove };
}
