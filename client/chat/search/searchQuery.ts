// What the search field needs to know of a query while it is typed: which
// filter value the caret is in, to offer completions, and how a chosen value
// is written back. The query itself goes to the server as typed; the server
// reads it.

export type CompletedFilter = 'from' | 'in';

/** A `from:` or `in:` value being typed: the filter, the value so far (without quotes) and the token's place in the text. */
export interface Completion {
  readonly filter: CompletedFilter;
  readonly typed: string;
  readonly start: number;
  readonly end: number;
}

interface Token {
  readonly text: string;
  readonly start: number;
  readonly end: number;
}

/** The query's tokens: runs without spaces, a quoted part (closed or not) keeping its spaces. */
function tokens(text: string): Token[] {
  const found: Token[] = [];
  let at = 0;
  while (at < text.length) {
    if (/\s/.test(text[at]!)) {
      at += 1;
      continue;
    }
    const start = at;
    let quoted = false;
    while (at < text.length && (quoted || !/\s/.test(text[at]!))) {
      if (text[at] === '"') quoted = !quoted;
      at += 1;
    }
    found.push({ text: text.slice(start, at), start, end: at });
  }
  return found;
}

const FILTER = /^(from|in):(.*)$/is;

/** The filter value the caret ends, or null: the caret is elsewhere, or the value's closing quote is typed. */
export function completionAt(text: string, caret: number): Completion | null {
  const token = tokens(text).find((candidate) => candidate.start < caret && caret === candidate.end);
  if (token === undefined) return null;
  const match = FILTER.exec(token.text);
  if (match === null) return null;
  const value = match[2]!;
  if (value.length >= 2 && value.startsWith('"') && value.endsWith('"')) return null;
  return { filter: match[1]!.toLowerCase() as CompletedFilter, typed: value.replace(/^"/, ''), start: token.start, end: token.end };
}

/** `value` as a filter's value: in quotes when it has spaces or quotes (a quote inside can't be written, so it goes). */
export function filterValue(value: string): string {
  const plain = value.replace(/"/g, '').trim();
  return /\s/.test(plain) ? `"${plain}"` : plain;
}

/** The text with the completion's token replaced by the chosen value and a space, and the caret after it. */
export function withChoice(text: string, completion: Completion, value: string): { text: string; caret: number } {
  const written = `${completion.filter}:${filterValue(value)} `;
  const rest = text.slice(completion.end).replace(/^\s+/, '');
  return { text: `${text.slice(0, completion.start)}${written}${rest}`, caret: completion.start + written.length };
}

const folded = (text: string) =>
  text
    .normalize('NFKD')
    .replace(/\p{M}/gu, '')
    .toLocaleLowerCase();

/** Whether a name (or any of its words, or an e-mail) starts with what was typed, without case or accents. */
export function startsWithTyped(typed: string, ...names: readonly string[]): boolean {
  const wanted = folded(typed.trim()).replace(/^[@#]/, '');
  if (wanted === '') return true;
  return names.some((name) => {
    const whole = folded(name);
    return whole.startsWith(wanted) || whole.split(/[\s.@_-]+/).some((word) => word.startsWith(wanted));
  });
}
