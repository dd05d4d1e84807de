import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { InlineSpinner } from '../../core/ui/Spinner';
import { messageFacts } from './messageFacts';
import { atEnd, towardsEnd, towardsStart, windowRange, type MessageWindow } from './messageWindow';
import type { OutboxEntry } from '../outbox/outbox';
import { MessageRow, type RowActions } from './MessageRow';
import { PendingRow, type PendingActions } from './PendingRow';
import type { Timeline as TimelineState } from './useTimeline';
import type { Selection } from './useSelection';
import styles from './Timeline.module.css';

interface TimelineProps {
  readonly self: string;
  readonly timeline: TimelineState;
  readonly selection: Selection;
  readonly editingId: string | null;
  readonly savingId: string | null;
  readonly downloads: ReadonlyMap<string, number>;
  readonly actions: RowActions;
  /** The user's messages in this conversation that the timeline does not hold yet, oldest first. */
  readonly pending?: readonly OutboxEntry[];
  readonly pendingActions?: PendingActions;
}

const NO_PENDING: readonly OutboxEntry[] = [];
const NO_PENDING_ACTIONS: PendingActions = { retry: () => undefined, remove: () => undefined };

/**
 * Calls `onNear` when `target` comes within a screen or so of the visible part
 * of `root`, and again after each change of `position` while it stays there
 * (an observer reports changes only, so it starts afresh).
 */
function useNearby(root: HTMLElement | null, target: HTMLElement | null, position: string, onNear: () => void) {
  const latest = useRef(onNear);
  useEffect(() => {
    latest.current = onNear;
  });
  useEffect(() => {
    if (root === null || target === null || typeof IntersectionObserver === 'undefined') return;
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((entry) => entry.isIntersecting)) latest.current();
    }, { root, rootMargin: '600px 0px' });
    observer.observe(target);
    return () => observer.disconnect();
  }, [root, target, position]);
}

/** How long a message opened from elsewhere (a search result) stays marked. */
export const FOUND_MARK_MS = 3000;

/**
 * Brings the row of `messageId` to the middle of `box`, marks it for a while
 * and gives it the focus, so a screen reader reads the message opened.
 */
function showFound(box: HTMLElement | null, messageId: string | null) {
  if (box === null || messageId === null) return;
  const row = box.querySelector<HTMLElement>(`[data-message-id="${CSS.escape(messageId)}"]`);
  if (row === null) return;
  row.scrollIntoView?.({ block: 'center' });
  row.setAttribute('data-found', '');
  row.tabIndex = -1;
  row.focus({ preventScroll: true });
  setTimeout(() => row.removeAttribute('data-found'), FOUND_MARK_MS);
}

/** The messages of the selected conversation, oldest at the top, with the newest in view after every change. */
export function Timeline({ self, timeline, selection, editingId, savingId, downloads, actions, pending = NO_PENDING, pendingActions = NO_PENDING_ACTIONS }: TimelineProps) {
  const { change } = timeline;
  // A message the server has confirmed shows as its record at once, until the timeline has it too.
  const messages = useMemo(() => {
    if (timeline.messages === null) return null;
    const held = new Set(timeline.messages.map((message) => message.id));
    const sent = pending.flatMap((entry) => (entry.message !== null && !held.has(entry.message.id) ? [entry.message] : []));
    return sent.length === 0 ? timeline.messages : [...timeline.messages, ...sent];
  }, [timeline.messages, pending]);
  const unsent = pending.filter((entry) => entry.message === null);
  const [scroller, setScroller] = useState<HTMLDivElement | null>(null);
  const scrollerNow = useRef<HTMLDivElement | null>(null);
  const [topMark, setTopMark] = useState<HTMLDivElement | null>(null);
  const [bottomMark, setBottomMark] = useState<HTMLDivElement | null>(null);
  const endMark = useRef<HTMLDivElement>(null);
  // The window the reader moved to holds until the next change of the messages, which brings back the end (older pages aside).
  const [view, setView] = useState<{ serial: number; window: MessageWindow }>({ serial: change.serial, window: atEnd });
  const mounted = view.serial === change.serial || change.kind === 'older' ? view.window : atEnd;
  const moveWindow = (next: (current: MessageWindow) => MessageWindow) => setView({ serial: change.serial, window: next(mounted) });

  const facts = useMemo(() => messageFacts(messages ?? [], self), [messages, self]);
  const total = facts.length;
  const { start, end } = windowRange(mounted, total);

  useLayoutEffect(() => {
    if (change.kind === 'older' || change.kind === 'newer' || messages === null) return;
    if (change.kind === 'around') {
      showFound(scrollerNow.current, timeline.focusId);
      return;
    }
    // Away from the newest page the reader stays where they are.
    if (timeline.hasNewer && change.kind !== 'load') return;
    // A conversation opens at its end at once; later changes glide there.
    const box = scrollerNow.current;
    if (change.kind === 'load' && box !== null) box.scrollTop = box.scrollHeight;
    endMark.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
    // Only a change of the messages moves the view; what the page is stays as it was read with it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [change, messages]);

  // A message just written comes into view, and stays in view as its row grows ("Not sent yet" and its buttons).
  const unsentShape = unsent.map((entry) => `${entry.clientMessageId}:${entry.state}`).join(' ');
  useLayoutEffect(() => {
    if (unsentShape !== '') endMark.current?.scrollIntoView?.({ behavior: 'smooth', block: 'end' });
  }, [unsentShape]);

  const position = `${start}:${end}:${total}`;
  useNearby(scroller, topMark, position, () => {
    if (start > 0) moveWindow((current) => towardsStart(current, total));
    else timeline.loadOlder();
  });
  useNearby(scroller, bottomMark, position, () => {
    if (end < total) moveWindow(towardsEnd);
    else if (timeline.hasNewer) timeline.loadNewer();
  });

  // Still loading (or unreachable): the user's own unsent messages show all the same.
  if (messages === null && unsent.length === 0) {
    return (
      <div className={styles.centre}>
        <InlineSpinner size={22} label="Loading messages" />
      </div>
    );
  }
  if (messages !== null && messages.length === 0 && unsent.length === 0) return <p className={styles.centre}>No messages yet — say hello!</p>;

  return (
    <div
      ref={(element) => {
        scrollerNow.current = element;
        setScroller(element);
      }}
      className={styles.scroller}
    >
      <div ref={setTopMark} className={styles.edgeMark}>
        {messages === null ? <InlineSpinner label="Loading messages" /> : timeline.loadingOlder && <InlineSpinner label="Loading older messages" />}
      </div>
      <ol className={styles.list} aria-label="Messages">
        {facts.slice(start, end).map((item) => (
          <MessageRow
            key={item.message.id}
            facts={item}
            editing={editingId === item.message.id}
            saving={savingId === item.message.id}
            selecting={selection.selecting}
            picked={selection.picked.has(item.message.id)}
            downloads={downloads}
            actions={actions}
          />
        ))}
        {end === total && unsent.map((entry) => <PendingRow key={entry.clientMessageId} entry={entry} actions={pendingActions} />)}
      </ol>
      <div ref={setBottomMark} className={styles.edgeMark}>
        {timeline.hasNewer && <InlineSpinner label="Loading newer messages" />}
      </div>
      <div ref={endMark} className={styles.endMark} />
      {timeline.hasNewer && (
        <div className={styles.jumpBar}>
          <button type="button" className={styles.jump} onClick={timeline.jumpToLatest}>
            Jump to latest
          </button>
        </div>
      )}
    </div>
  );
}
