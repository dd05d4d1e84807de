import { splitLinks } from './links';

/** A message's text with its web addresses as links; the rest stays plain text (no markup is ever read from it). */
export function MessageText({ text }: { text: string }) {
  return (
    <>
      {splitLinks(text).map((piece, index) =>
        piece.kind === 'link' ? (
          <a key={index} href={piece.url} target="_blank" rel="noopener noreferrer">
            {piece.url}
          </a>
        ) : (
          <span key={index}>{piece.text}</span>
        ),
      )}
    </>
  );
}
