// Which pictures may become a photo, and the words for the ones that may not.

export const PHOTO_TYPES = ['image/png', 'image/jpeg', 'image/webp', 'image/gif'] as const;
export const PHOTO_ACCEPT = PHOTO_TYPES.join(',');
export const MAX_PHOTO_BYTES = 5 * 1024 * 1024;

/** Null for a usable picture, else the reason shown under "Can't use that photo". */
export function photoProblem(file: { type: string; size: number }): string | null {
  if (!(PHOTO_TYPES as readonly string[]).includes(file.type)) return 'Use a PNG, JPEG, WebP or GIF image.';
  if (file.size > MAX_PHOTO_BYTES) return 'Photos can be up to 5 MB.';
  return null;
}
