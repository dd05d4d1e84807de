// Web addresses in a message's text. A link runs from http:// or https:// over
// anything but white space and "<", and does not end in punctuation that
// usually closes the sentence around it. What a link shows never misleads
// about where it goes: no "user:password@" before the host (the link drops it
// too), and a host that could pass for another is shown in its ASCII form.

import { isLookalikeHost } from './lookalikeHosts';

export type TextPiece =
  | { readonly kind: 'text'; readonly text: string }
  /** `url` is where the link goes, `text` what it shows. */
  | { readonly kind: 'link'; readonly url: string; readonly text: string };

const LINK = /https?:\/\/[^\s<]*[^\s<.,:;!?'")\]]/g;
/** Scheme, the slashes the address parser skips, the authority, and the rest from the path on. */
const PARTS = /^(https?:)[/\\]*([^/\\?#]*)(.*)$/is;

function parse(address: string): URL | null {
  try {
    return new URL(address);
  } catch {
    return null;
  }
}

/** The link for an address found in the text, or null when the address parser refuses it. */
export function linkOf(raw: string): { url: string; text: string } | null {
  const parsed = parse(raw);
  const parts = PARTS.exec(raw);
  if (!parsed || !parts) return null;
  parsed.username = '';
  parsed.password = '';
  const url = parsed.href;

  const [, scheme, authority, rest] = parts as unknown as [string, string, string, string];
  const hostAndPort = authority.slice(authority.lastIndexOf('@') + 1);
  const port = /:\d*$/.exec(hostAndPort)?.[0] ?? '';
  const host = hostAndPort.slice(0, hostAndPort.length - port.length);
  // The parser reads a backslash in the path as a slash; shown as one, "\@other.host" cannot pass for the host.
  const [, path, tail] = /^([^?#]*)(.*)$/s.exec(rest) as unknown as [string, string, string];
  // An escaped host ("google.com%2eevil.example") is shown decoded, as the parser reads it.
  const shownHost = host.includes('%') || isLookalikeHost(host) ? parsed.hostname : host;
  const text = `${scheme}//${shownHost}${port}${path.replaceAll('\\', '/')}${tail}`;
  // Whatever the text reads as must lead where the link goes; else the parser's own form is shown.
  return { url, text: parse(text)?.href === url ? text : url };
}

export function splitLinks(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let at = 0;
  const pushText = (piece: string) => {
    const last = pieces.at(-1);
    if (last?.kind === 'text') pieces[pieces.length - 1] = { kind: 'text', text: last.text + piece };
    else pieces.push({ kind: 'text', text: piece });
  };
  for (const match of text.matchAll(LINK)) {
    const start = match.index;
    if (start > at) pushText(text.slice(at, start));
    const link = linkOf(match[0]);
    if (link) pieces.push({ kind: 'link', ...link });
    else pushText(match[0]);
    at = start + match[0].length;
  }
  if (at < text.length) pushText(text.slice(at));
  return pieces;
}
