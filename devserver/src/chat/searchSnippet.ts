/**
 * A snippet with its matched words as ranges of its text, for the client to mark up itself:
 * nothing here is HTML. The index writes the snippet with two private-use characters around each
 * match, which are then taken out and turned into ranges.
 */
export interface Snippet {
  text: string;
  /** Matched words, as [start, end) offsets in UTF-16 code units of `text`, in order. */
  highlights: { start: number; end: number }[];
}

export const MATCH_OPEN = '\uE000';
export const MATCH_CLOSE = '\uE001';
const MARKERS = /[\uE000\uE001]/;

/**
 * The snippet the index marked, read into text and ranges. `source` is the text it was cut from:
 * one that holds a marker character itself can't be read back, so it has no ranges.
 */
export function readSnippet(marked: string, source: string): Snippet {
  if (MARKERS.test(source)) return { text: marked.replace(/[\uE000\uE001]/g, ''), highlights: [] };
  const highlights: Snippet['highlights'] = [];
  let text = '';
  let start = -1;
  for (const char of marked) {
    if (char === MATCH_OPEN) start = text.length;
    else if (char === MATCH_CLOSE) {
      if (start >= 0 && text.length > start) highlights.push({ start, end: text.length });
      start = -1;
    } else text += char;
  }
  return { text, highlights };
}

/** Whether the index marked anything in the snippet. */
export const hasMatch = (marked: string) => marked.includes(MATCH_OPEN);

const PLAIN_LENGTH = 200;

/** The start of a text, for a result found by its filters alone. */
export function plainSnippet(text: string): Snippet {
  const characters = [...text];
  return { text: characters.length > PLAIN_LENGTH ? `${characters.slice(0, PLAIN_LENGTH).join('').trimEnd()}…` : text, highlights: [] };
}
