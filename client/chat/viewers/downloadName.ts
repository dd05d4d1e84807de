// The name a download is saved under, cleaned here by the same rules the
// desktop host's save applies, so the question shows the name that lands on
// the disk (the host's cleaning leaves a clean name as it is).

const MAX_LENGTH = 180; // code points
const FALLBACK = 'download';
/** Control characters, the characters Windows refuses in names, and invisible format characters but the two joiners scripts and emoji need. */
const REPLACED = /[\p{Cc}<>:"|?*]|(?![\u200c\u200d])\p{Cf}/gu;
/** Windows drops dots and spaces at the end of a name, and a leading dot hides a file elsewhere. */
const ENDS = /^[\p{White_Space}.]+|[\p{White_Space}.]+$/gu;
const LONE_SURROGATE = /\p{Cs}/gu;

const trimEnds = (name: string) => name.replace(ENDS, '');

/**
 * The last path component, control, reserved and invisible format characters
 * as "_", dots and white space trimmed at both ends, "download" when nothing
 * is left, cut to 180 code points and trimmed again.
 */
export function cleanDownloadName(name: string): string {
  const base = name.replace(LONE_SURROGATE, '\uFFFD').split(/[/\\]/).pop() ?? '';
  const trimmed = trimEnds(base.replace(REPLACED, '_'));
  if (trimmed === '') return FALLBACK;
  return trimEnds(Array.from(trimmed).slice(0, MAX_LENGTH).join(''));
}
