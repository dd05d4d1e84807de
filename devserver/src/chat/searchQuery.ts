import { badRequest } from '../http/errors.js';

/**
 * A search as typed, read into words, phrases and filters. Nothing the user typed ever reaches
 * the full-text engine as its syntax: every word and phrase is quoted here, so `NEAR`, `*`, `(`,
 * `-` or `^` are only text to find.
 */
export interface SearchQuery {
  /** The FTS5 expression to match, or null when the search is filters alone. */
  match: string | null;
  /** `from:` values: members, by id, e-mail, the part of the e-mail before @, full or first name. */
  from: string[];
  /** `in:` values: conversations, by id, group name, or the other member of a direct conversation. */
  in: string[];
  hasFile: boolean;
}

export const MAX_QUERY_LENGTH = 200;
const MAX_TERMS = 20;
/** A last word shorter than this is matched whole: a one-letter prefix would match most of the index. */
const MIN_PREFIX_LENGTH = 2;

/** Words and "quoted phrases", with `name:value` filters; an unclosed quote runs to the end (the user is still typing it). */
function tokens(text: string): { terms: string[]; filters: { name: string; value: string }[]; lastIsOpenWord: boolean } {
  const terms: string[] = [];
  const filters: { name: string; value: string }[] = [];
  const pattern = /(?:(from|in|has):)?(?:"([^"]*)("?)|(\S+))/giy;
  let lastIsOpenWord = false;
  let at = 0;
  while (at < text.length) {
    if (/\s/.test(text[at]!)) {
      at += 1;
      lastIsOpenWord = false;
      continue;
    }
    pattern.lastIndex = at;
    const match = pattern.exec(text)!;
    at = pattern.lastIndex;
    const [, filter, quoted, closing, bare] = match;
    const value = quoted ?? bare ?? '';
    const unknownHas = filter?.toLowerCase() === 'has' && !/^files?$/i.test(value);
    if (filter !== undefined && value !== '' && !unknownHas) {
      filters.push({ name: filter.toLowerCase(), value });
      lastIsOpenWord = false;
    } else {
      // "from:" with nothing after it yet, or a "has:" this server doesn't know (`has:fi` while typing), is text.
      const asText = filter === undefined ? value : unknownHas && bare !== undefined ? `${filter}:${bare}` : filter;
      terms.push(asText);
      // A phrase still open at the end is being typed: its last word is a prefix too.
      lastIsOpenWord = quoted === undefined || (filter === undefined && closing === '');
    }
  }
  return { terms, filters, lastIsOpenWord };
}

/** Text as one FTS5 string: in quotes, with its own quotes doubled. */
const quote = (text: string) => `"${text.replaceAll('"', '""')}"`;

/** Whether the text holds anything the tokenizer keeps (a letter or digit); a term of punctuation alone matches nothing. */
const hasWordCharacters = (text: string) => /[\p{L}\p{N}]/u.test(text);

export function parseSearchQuery(raw: unknown): SearchQuery {
  if (raw === undefined || (typeof raw === 'string' && raw.trim() === '')) throw badRequest('Type something to search for.');
  if (typeof raw !== 'string') throw badRequest('q must be text.');
  if (raw.length > MAX_QUERY_LENGTH) throw badRequest(`A search can be at most ${MAX_QUERY_LENGTH} characters.`);
  const { terms, filters, lastIsOpenWord } = tokens(raw);
  if (terms.length > MAX_TERMS) throw badRequest(`A search can have at most ${MAX_TERMS} words.`);
  const last = terms.at(-1) ?? '';
  const lastIsPrefix = lastIsOpenWord && hasWordCharacters(last) && (last.split(/\s+/).at(-1) ?? '').length >= MIN_PREFIX_LENGTH;
  const parts = terms.filter(hasWordCharacters).map(quote);
  if (lastIsPrefix) parts[parts.length - 1] += ' *';
  const query: SearchQuery = { match: parts.length > 0 ? parts.join(' ') : null, from: [], in: [], hasFile: false };
  for (const filter of filters) {
    if (filter.name === 'from') query.from.push(filter.value);
    else if (filter.name === 'in') query.in.push(filter.value);
    else query.hasFile = true;
  }
  if (query.match === null && query.from.length === 0 && query.in.length === 0 && !query.hasFile) {
    throw badRequest('Type a word to search for.');
  }
  return query;
}
