/**
 * Invisible format characters that can change how a name reads without showing themselves:
 * the bidirectional marks, embeddings, overrides and isolates (which can make "gnp.exe" show
 * as "exe.png"), and the other zero-width format characters (Unicode category Cf) except the
 * two joiners that scripts and emoji need.
 */
const HIDDEN_FORMAT = /(?![\u200c\u200d])\p{Cf}/gu;
/** What such a character becomes: the same mark that stands for a control character in a saved download. */
export const HIDDEN_CHARACTER_REPLACEMENT = '_';

/**
 * A file name fit for storing and showing: the last path component, control characters
 * removed, invisible format characters replaced, trimmed, cut to 255 characters, and without
 * trailing dots and spaces, which saving drops on Windows and the desktop host drops everywhere
 * ("setup.exe." is saved as "setup.exe"). Type checks look at this name, so the extension they
 * judge is the one every client shows and saves.
 */
export function displayFileName(raw: string): string {
  const base = raw.split(/[\\/]/).pop() ?? '';
  const cleaned = base
    // eslint-disable-next-line no-control-regex -- control characters are exactly what is removed here
    .replace(/[\u0000-\u001f\u007f]/g, '')
    .replace(HIDDEN_FORMAT, HIDDEN_CHARACTER_REPLACEMENT)
    .trim()
    .slice(0, 255)
    .replace(/[\s.]+$/u, '');
  return cleaned || 'file';
}
