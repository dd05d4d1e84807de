import { useCallback, useEffect, useRef, useState } from 'react';
import { messageOf, useRealtime } from '../../core/realtime';
import { library } from '../../core/transport/catalogue';
import { errorText } from '../ui/errorText';
import { joinPage, libraryQuery, SEARCH_SETTLE_MS, withoutFile, type LibraryItem, type LibraryKind } from './libraryRules';
import { useFinishedBatches } from './libraryUploads';

export interface LibraryState {
  readonly kind: LibraryKind;
  readonly search: string;
  readonly settledSearch: string;
  /** Null while the first page loads. */
  readonly items: readonly LibraryItem[] | null;
  readonly hasMore: boolean;
  readonly loadingMore: boolean;
  readonly error: string | null;
  setKind(kind: LibraryKind): void;
  setSearch(text: string): void;
  loadMore(): void;
  /** Takes every item of this stored file off the list. */
  dropFile(fileUrl: string): void;
}

/**
 * The Library's list. Only the newest load may change it: a reload that
 * starts while "Load more" runs makes the older answer be dropped.
 */
export function useLibrary(): LibraryState {
  const [kind, setKindState] = useState<LibraryKind>(null);
  const [search, setSearchState] = useState('');
  const [settledSearch, setSettledSearch] = useState('');
  const [items, setItems] = useState<readonly LibraryItem[] | null>(null);
  const [hasMore, setHasMore] = useState(false);
  const [loadingMore, setLoadingMore] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const generation = useRef(0);
  const itemsNow = useRef(items);
  itemsNow.current = items;
  const query = useRef({ kind, settledSearch });
  query.current = { kind, settledSearch };
  const live = useRef(true);
  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );

  const load = useCallback(async (before: string | null) => {
    generation.current += 1;
    const mine = generation.current;
    setError(null);
    try {
      const page = await library.list<LibraryItem[]>(libraryQuery(query.current.kind, query.current.settledSearch, before));
      if (!live.current || mine !== generation.current) return;
      const list = Array.isArray(page.items) ? page.items : [];
      setItems((current) => joinPage(current, list, before !== null));
      setHasMore(page.hasMore);
    } catch (failure) {
      if (!live.current || mine !== generation.current) return;
      setError(errorText(failure, 'Failed to load the library.'));
    }
  }, []);

  // Opening the page, another kind, another settled search: from the loading indicator.
  useEffect(() => {
    setItems(null);
    void load(null);
  }, [kind, settledSearch, load]);

  // The search settles 300 ms after the last keystroke, trimmed.
  useEffect(() => {
    const timer = setTimeout(() => setSettledSearch(search.trim()), SEARCH_SETTLE_MS);
    return () => clearTimeout(timer);
  }, [search]);

  // A finished upload batch and the chat's changes: the first page again, keeping what is shown meanwhile.
  const batches = useFinishedBatches();
  const batchesSeen = useRef(batches);
  useEffect(() => {
    if (batches === batchesSeen.current) return;
    batchesSeen.current = batches;
    void load(null);
  }, [batches, load]);

  useRealtime((event) => {
    switch (event.type) {
      case 'message':
        if ((messageOf(event)?.attachments.length ?? 0) > 0) void load(null);
        return;
      case 'message_edited':
      case 'message_deleted':
      case 'reconnected':
        void load(null);
        return;
      default:
    }
  });

  const dropFile = useCallback((fileUrl: string) => setItems((current) => (current === null ? current : withoutFile(current, fileUrl))), []);

  const loadMore = useCallback(() => {
    const last = itemsNow.current?.at(-1);
    if (last === undefined) return;
    setLoadingMore(true);
    void load(last.createdAt).finally(() => live.current && setLoadingMore(false));
  }, [load]);

  return {
    kind,
    search,
    settledSearch,
    items,
    hasMore,
    loadingMore,
    error,
    setKind: setKindState,
    setSearch: setSearchState,
    loadMore,
    dropFile,
  };
}
