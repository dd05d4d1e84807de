import type { AppContext } from '../context.js';
import { MEDIA_TYPES } from '../files/mediaTypes.js';
import type { UploadRules } from '../http/upload.js';

export const PHOTO_TYPES = new Set(['image/png', 'image/jpeg', 'image/webp', 'image/gif']);
export const PHOTO_MAX_BYTES = 5 * 1024 * 1024;
const GENERIC = new Set(['', 'application/octet-stream', 'binary/octet-stream']);

/** A profile or group photo: one of four picture types, by the reported type or, when that says nothing, the extension. */
export function photoType(fileName: string, reportedType: string): string | null {
  const reported = reportedType.trim().toLowerCase().split(';')[0]!.trim();
  if (PHOTO_TYPES.has(reported)) return reported;
  if (!GENERIC.has(reported)) return null;
  const dot = fileName.lastIndexOf('.');
  const byExtension = dot > 0 ? MEDIA_TYPES[fileName.slice(dot + 1).toLowerCase()] : undefined;
  return byExtension !== undefined && PHOTO_TYPES.has(byExtension) ? byExtension : null;
}

export const PHOTO_RULES: UploadRules = {
  maxBytes: PHOTO_MAX_BYTES,
  resolve: photoType,
  refusedText: () => 'Use a PNG, JPEG, WebP or GIF image.',
  tooLargeText: () => 'Photos can be up to 5 MB.',
};

/**
 * Makes a received photo the current one. `swap` runs in one transaction after the upload:
 * it checks the caller's rights as they are now, writes the new name and returns the name it
 * replaced. The file that is no longer referenced (the old photo, or the new one when `swap`
 * refuses) is removed, so concurrent uploads leave exactly one file behind.
 */
export function commitPhoto(ctx: AppContext, storageName: string, swap: () => string | null): void {
  let previous: string | null;
  try {
    previous = ctx.db.transaction(swap)();
  } catch (error) {
    ctx.files.remove(storageName);
    throw error;
  }
  if (previous) ctx.files.remove(previous);
}
