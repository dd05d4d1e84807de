import { useCallback, useEffect, useRef, useState } from 'react';
import { ApiError } from '../../core/transport/ApiError';
import { search as searchCalls } from '../../core/transport/catalogue';
import { readHits, type SearchHit } from './searchHits';

/** The search runs this long after the last keystroke. */
export const SEARCH_DELAY_MS = 250;

export interface SearchResults {
  /** The query the results are for ('' before any). */
  readonly query: string;
  readonly hits: readonly SearchHit[];
  /** Waiting for the first page of the query typed last. */
  readonly searching: boolean;
  readonly loadingMore: boolean;
  readonly hasMore: boolean;
  /** Why the last search failed (the server's reason for a query it refuses). */
  readonly error: string | null;
}

export interface MessageSearch {
  readonly results: SearchResults;
  /** The field's text changed: searched for once typing pauses; nothing for blank text. */
  type(text: string): void;
  /** The next page of the shown query. */
  loadMore(): void;
}

const NOTHING: SearchResults = { query: '', hits: [], searching: false, loadingMore: false, hasMore: false, error: null };

const failureText = (error: unknown) =>
  error instanceof ApiError && error.kind === 'server' && error.status === 400 ? error.message : "Couldn't search just now. Please try again.";

/**
 * Message search as the user types: a request once typing pauses for
 * `SEARCH_DELAY_MS`, and only the answer to the query typed last is shown —
 * each query (and a page of it) carries the generation it was asked in, and
 * an answer from an older one is dropped.
 */
export function useMessageSearch(): MessageSearch {
  const [results, setResults] = useState<SearchResults>(NOTHING);
  const generation = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const cursor = useRef<string | null>(null);
  const shown = useRef(NOTHING);
  const show = useCallback((next: SearchResults) => {
    shown.current = next;
    setResults(next);
  }, []);

  useEffect(
    () => () => {
      generation.current += 1;
      if (timer.current !== null) clearTimeout(timer.current);
    },
    [],
  );

  const run = useCallback(
    (query: string) => {
      generation.current += 1;
      const asked = generation.current;
      searchCalls.messages(query).then(
        ({ results: data, nextCursor }) => {
          if (asked !== generation.current) return;
          cursor.current = nextCursor;
          show({ query, hits: readHits(data), searching: false, loadingMore: false, hasMore: nextCursor !== null, error: null });
        },
        (error: unknown) => {
          if (asked !== generation.current) return;
          cursor.current = null;
          show({ query, hits: [], searching: false, loadingMore: false, hasMore: false, error: failureText(error) });
        },
      );
    },
    [show],
  );

  const type = useCallback(
    (text: string) => {
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = null;
      const query = text.trim();
      // Anything still on its way is for text no longer there.
      generation.current += 1;
      if (query === '') {
        cursor.current = null;
        show(NOTHING);
        return;
      }
      if (!shown.current.searching) show({ ...shown.current, searching: true });
      timer.current = setTimeout(() => {
        timer.current = null;
        run(query);
      }, SEARCH_DELAY_MS);
    },
    [run, show],
  );

  const loadMore = useCallback(() => {
    const now = shown.current;
    const from = cursor.current;
    if (from === null || now.loadingMore || now.searching) return;
    const asked = generation.current;
    show({ ...now, loadingMore: true });
    searchCalls.messages(now.query, from).then(
      ({ results: data, nextCursor }) => {
        if (asked !== generation.current) return;
        cursor.current = nextCursor;
        const known = new Set(shown.current.hits.map((hit) => hit.message.id));
        const more = readHits(data).filter((hit) => !known.has(hit.message.id));
        show({ ...shown.current, hits: [...shown.current.hits, ...more], loadingMore: false, hasMore: nextCursor !== null });
      },
      () => {
        if (asked !== generation.current) return;
        show({ ...shown.current, loadingMore: false });
      },
    );
  }, [show]);

  return { results, type, loadMore };
}
