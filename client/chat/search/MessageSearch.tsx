import { useEffect, useId, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import type { Channel } from '../records';
import { groupHits, type SearchHit } from './searchHits';
import { completionAt, withChoice, type Completion } from './searchQuery';
import { hitOptionId, SearchResultList } from './SearchResultList';
import { useMessageSearch } from './useMessageSearch';
import { useSearchShortcuts } from './useSearchShortcuts';
import { useSuggestions, type Suggestion } from './useSuggestions';
import styles from './MessageSearch.module.css';

interface MessageSearchProps {
  readonly self: string;
  /** The conversations listed, for completing `in:`. */
  readonly conversations: readonly Channel[] | null;
  /** A result chosen: open its conversation at the message. */
  readonly onOpen: (hit: SearchHit) => void;
  /** The results closed with Escape: the focus goes back to the conversation. */
  readonly onLeave: () => void;
}

/** The results list comes within this many pixels of its end: the next page is read. */
const NEAR_END_PX = 160;

function statusText(query: string, count: number, searching: boolean, hasMore: boolean, error: string | null): string {
  if (query === '' || searching) return '';
  if (error !== null) return error;
  if (count === 0) return `No messages match “${query}”`;
  return `${count}${hasMore ? '+' : ''} ${count === 1 ? 'message' : 'messages'} found`;
}

/**
 * The search field over the chat page, with its results (or the completions
 * of a `from:` or `in:` being typed) below it. The focus stays in the field;
 * the arrows move through the options, Enter opens one, Escape closes them.
 */
export function MessageSearch({ self, conversations, onOpen, onLeave }: MessageSearchProps) {
  const listId = useId();
  const input = useRef<HTMLInputElement>(null);
  const [text, setText] = useState('');
  const [open, setOpen] = useState(false);
  const [completion, setCompletion] = useState<Completion | null>(null);
  const [active, setActive] = useState(-1);
  const { results, type, loadMore } = useMessageSearch();
  const suggestions = useSuggestions(completion, conversations, self);
  const suggesting = suggestions.length > 0;
  // The results in the order they are shown: grouped by conversation.
  const ordered = useMemo(() => groupHits(results.hits).flatMap((group) => group.hits), [results.hits]);
  const count = suggesting ? suggestions.length : ordered.length;

  useEffect(() => setActive(-1), [results.query, suggesting, completion?.typed]);

  useSearchShortcuts(() => {
    input.current?.focus();
    input.current?.select();
    if (text.trim() !== '') setOpen(true);
  });

  const readCaret = (field: HTMLInputElement) => setCompletion(completionAt(field.value, field.selectionStart ?? field.value.length));

  const change = (value: string, field: HTMLInputElement) => {
    setText(value);
    setOpen(true);
    readCaret(field);
    type(value);
  };

  const choose = (suggestion: Suggestion) => {
    const field = input.current;
    if (field === null || completion === null) return;
    const next = withChoice(text, completion, suggestion.value);
    field.value = next.text;
    field.setSelectionRange(next.caret, next.caret);
    change(next.text, field);
  };

  const openHit = (hit: SearchHit) => {
    setOpen(false);
    onOpen(hit);
  };

  const suggestionId = (index: number) => `${listId}-s-${index}`;
  const activeId =
    active < 0 || active >= count ? null : suggesting ? suggestionId(active) : hitOptionId(listId, ordered[active]!.message.id);

  useEffect(() => {
    if (activeId !== null) document.getElementById(activeId)?.scrollIntoView?.({ block: 'nearest' });
  }, [activeId]);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowUp': {
        if (count === 0) return;
        event.preventDefault();
        setOpen(true);
        const step = event.key === 'ArrowDown' ? 1 : -1;
        const next = Math.min(count - 1, Math.max(0, active + step));
        setActive(next);
        if (!suggesting && next === count - 1 && results.hasMore) loadMore();
        return;
      }
      case 'Enter': {
        if (!open || count === 0) return;
        event.preventDefault();
        const index = Math.max(0, active);
        if (suggesting) choose(suggestions[index]!);
        else if (!results.searching) openHit(ordered[index]!);
        return;
      }
      case 'Escape':
        event.preventDefault();
        setOpen(false);
        onLeave();
        return;
      default:
    }
  };

  const status = statusText(results.query, ordered.length, results.searching, results.hasMore, results.error);
  const shown = open && text.trim() !== '';

  return (
    <div
      className={styles.bar}
      role="search"
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setOpen(false);
      }}
    >
      <input
        ref={input}
        className={styles.field}
        type="search"
        role="combobox"
        aria-label="Search messages"
        aria-expanded={shown}
        aria-controls={listId}
        aria-autocomplete="list"
        aria-activedescendant={shown && activeId !== null ? activeId : undefined}
        placeholder="Search messages"
        autoComplete="off"
        spellCheck={false}
        value={text}
        onChange={(event) => change(event.target.value, event.target)}
        onSelect={(event) => readCaret(event.currentTarget)}
        onFocus={() => {
          if (text.trim() !== '') setOpen(true);
        }}
        onKeyDown={onKeyDown}
      />
      {text === '' && (
        <kbd className={styles.hint} aria-hidden="true">
          Ctrl K
        </kbd>
      )}
      <p className={styles.visuallyHidden} role="status">
        {shown && !suggesting ? status : ''}
      </p>
      {shown && (
        <div
          className={styles.popup}
          onScroll={(event) => {
            const box = event.currentTarget;
            if (!suggesting && results.hasMore && box.scrollHeight - box.scrollTop - box.clientHeight < NEAR_END_PX) loadMore();
          }}
        >
          {suggesting ? (
            <ul id={listId} role="listbox" aria-label={completion?.filter === 'from' ? 'People' : 'Conversations'} className={styles.list}>
              {suggestions.map((suggestion, index) => (
                // The field keeps the focus; a click chooses.
                // eslint-disable-next-line jsx-a11y/click-events-have-key-events
                <li
                  key={`${suggestion.value} ${suggestion.detail ?? ''}`}
                  id={suggestionId(index)}
                  role="option"
                  tabIndex={-1}
                  aria-selected={index === active}
                  className={styles.option}
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => choose(suggestion)}
                >
                  <span className={styles.author}>{suggestion.value}</span>
                  {suggestion.detail !== null && <span className={styles.detail}> {suggestion.detail}</span>}
                </li>
              ))}
            </ul>
          ) : (
            <>
              {results.hits.length > 0 && <SearchResultList id={listId} hits={results.hits} activeId={activeId} onOpen={openHit} />}
              {results.searching && results.hits.length === 0 && <p className={styles.note}>Searching…</p>}
              {status !== '' && results.hits.length === 0 && <p className={styles.note}>{status}</p>}
              {results.loadingMore && <p className={styles.note}>Loading more…</p>}
            </>
          )}
        </div>
      )}
    </div>
  );
}
