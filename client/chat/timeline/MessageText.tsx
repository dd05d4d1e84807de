import { splitLinks } from './links';

/**
 * A message's text with its web addresses as links, each showing an address
 * that cannot pass for another; the rest stays plain text (no markup is ever
 * read from it).
 */
export function MessageText({ text }: { text: string }) {
  return (
    <>
      {splitLinks(text).map((piece, index) =>
        piece.kind === 'link' ? (
          <a key={index} href={piece.url} target="_blank" rel="noopener noreferrer">
            {piece.text}
          </a>
        ) : (
          <span key={index}>{piece.text}</span>
        ),
      )}
    </>
  );
}
