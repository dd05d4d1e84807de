import { readMessage } from '../../core/realtime';
import type { ChatMessage } from '../records';

// The search answer as the field shows it: each hit with its conversation and
// a snippet whose matched words are ranges of its text, grouped by
// conversation in the order the server gave (newest first).

export interface HitConversation {
  readonly id: string;
  readonly title: string;
  readonly archived: boolean;
}

export interface Snippet {
  readonly text: string;
  /** `[start, end)` offsets in `text`, in order. */
  readonly highlights: readonly { readonly start: number; readonly end: number }[];
  /** Where the text comes from: the message's text or its files' names. */
  readonly source: 'body' | 'files';
}

export interface SearchHit {
  readonly message: ChatMessage;
  readonly conversation: HitConversation;
  readonly snippet: Snippet;
}

export interface HitGroup {
  readonly conversation: HitConversation;
  readonly hits: readonly SearchHit[];
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === 'object' && value !== null;

function readSnippet(value: unknown, message: ChatMessage): Snippet {
  if (!isObject(value) || typeof value.text !== 'string') return { text: message.body ?? '', highlights: [], source: 'body' };
  const ranges = Array.isArray(value.highlights) ? value.highlights : [];
  const highlights = ranges.flatMap((range) =>
    isObject(range) && Number.isInteger(range.start) && Number.isInteger(range.end) ? [{ start: range.start as number, end: range.end as number }] : [],
  );
  return { text: value.text, highlights, source: value.source === 'files' ? 'files' : 'body' };
}

/** The hits of an answer's `data`; one it can't read is left out. */
export function readHits(data: unknown): SearchHit[] {
  if (!Array.isArray(data)) return [];
  return data.flatMap((item) => {
    if (!isObject(item) || !isObject(item.conversation) || typeof item.conversation.id !== 'string') return [];
    const message = readMessage(item.message);
    if (message === null) return [];
    const { conversation } = item;
    return [
      {
        message,
        conversation: { id: conversation.id as string, title: typeof conversation.title === 'string' ? conversation.title : '', archived: conversation.archived === true },
        snippet: readSnippet(item.snippet, message),
      },
    ];
  });
}

/** Hits grouped by conversation: the groups in the order of their first hit, each group's hits in the order given. */
export function groupHits(hits: readonly SearchHit[]): HitGroup[] {
  const groups = new Map<string, { conversation: HitConversation; hits: SearchHit[] }>();
  for (const hit of hits) {
    const group = groups.get(hit.conversation.id);
    if (group === undefined) groups.set(hit.conversation.id, { conversation: hit.conversation, hits: [hit] });
    else group.hits.push(hit);
  }
  return [...groups.values()];
}

/** The snippet as runs of text, `marked` where a matched word is; ranges out of order, overlapping or outside the text are trimmed away. */
export function snippetRuns(snippet: Snippet): { readonly text: string; readonly marked: boolean }[] {
  const runs: { text: string; marked: boolean }[] = [];
  let at = 0;
  for (const range of snippet.highlights) {
    const start = Math.max(range.start, at);
    const end = Math.min(range.end, snippet.text.length);
    if (end <= start) continue;
    if (start > at) runs.push({ text: snippet.text.slice(at, start), marked: false });
    runs.push({ text: snippet.text.slice(start, end), marked: true });
    at = end;
  }
  if (at < snippet.text.length) runs.push({ text: snippet.text.slice(at), marked: false });
  return runs;
}
