/** One `name=value` pair of an address's query as it was sent, and its name decoded. */
export interface QueryPair {
  raw: string;
  rawName: string;
  /** The name as a query parser reads it (percent escapes and `+` decoded); the raw name when it does not decode. */
  name: string;
  rawValue: string;
}

const decode = (text: string) => {
  try {
    return decodeURIComponent(text.replace(/\+/g, ' '));
  } catch {
    return text;
  }
};

/** The pairs of a request address's query, in order. */
export function queryPairs(url: string): QueryPair[] {
  const start = url.indexOf('?');
  if (start < 0) return [];
  return url
    .slice(start + 1)
    .split('&')
    .filter((raw) => raw !== '')
    .map((raw) => {
      const equals = raw.indexOf('=');
      const rawName = equals < 0 ? raw : raw.slice(0, equals);
      return { raw, rawName, name: decode(rawName), rawValue: equals < 0 ? '' : raw.slice(equals + 1) };
    });
}

/** The decoded value of a query pair. */
export const queryValue = (pair: QueryPair) => decode(pair.rawValue);
