// Web addresses in a message's text. A link runs from http:// or https:// over
// anything but white space and "<", and does not end in punctuation that
// usually closes the sentence around it.

export type TextPiece = { readonly kind: 'text'; readonly text: string } | { readonly kind: 'link'; readonly url: string };

const LINK = /https?:\/\/[^\s<]*[^\s<.,:;!?'")\]]/g;

export function splitLinks(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let at = 0;
  for (const match of text.matchAll(LINK)) {
    const start = match.index;
    if (start > at) pieces.push({ kind: 'text', text: text.slice(at, start) });
    pieces.push({ kind: 'link', url: match[0] });
    at = start + match[0].length;
  }
  if (at < text.length) pieces.push({ kind: 'text', text: text.slice(at) });
  return pieces;
}
