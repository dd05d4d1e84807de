// What an attachment opens in, decided by its media type alone: pictures in
// the photo viewer, PDF files and slide decks in the document viewer (as the
// server's PDF rendition), everything else is downloaded.

import { cleanDownloadName } from './downloadName';

/** What the viewers and the download flow read of an attachment or a library item. */
export interface FileRecord {
  readonly id: string;
  readonly fileName: string;
  readonly mimeType: string;
  readonly sizeBytes: number;
}

export type OpensIn = 'photo' | 'document' | 'download';

const PDF = 'application/pdf';
const SLIDE_DECKS = new Set(['application/vnd.ms-powerpoint', 'application/vnd.openxmlformats-officedocument.presentationml.presentation']);

export const isImage = (mimeType: string) => mimeType.startsWith('image/');
export const isSlideDeck = (mimeType: string) => SLIDE_DECKS.has(mimeType);
export const isPreviewable = (mimeType: string) => mimeType === PDF || isSlideDeck(mimeType);

export function opensIn(mimeType: string): OpensIn {
  if (isImage(mimeType)) return 'photo';
  return isPreviewable(mimeType) ? 'document' : 'download';
}

/** What one page of the document is called: a deck has slides. */
export const unitOf = (mimeType: string): 'Slide' | 'Page' => (isSlideDeck(mimeType) ? 'Slide' : 'Page');

/**
 * The name a download is asked about and saved under, cleaned as the desktop
 * host cleans it: the chat service delivers pictures as WebP whatever they
 * were uploaded as, so a picture's extension becomes .webp.
 */
export function saveName({ fileName, mimeType }: Pick<FileRecord, 'fileName' | 'mimeType'>): string {
  const name = cleanDownloadName(fileName);
  if (!isImage(mimeType)) return name;
  return cleanDownloadName(/\.[^.]+$/.test(name) ? name.replace(/\.[^.]+$/, '.webp') : `${name}.webp`);
}
