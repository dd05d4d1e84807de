import { checkFile, formatSize, type UploadPolicy } from '../composer/uploadPolicy';

// What the Library drop dialog says about a set of dropped files, checked
// under the user's upload policy without uploading anything.

export const SHOWN_DROPPED = 6;

export interface DroppedRow {
  readonly name: string;
  readonly mimeType: string;
  /** The refusal, or null for a file that will upload. */
  readonly error: string | null;
  readonly sizeBytes: number;
}

export interface DropSummary {
  readonly valid: readonly File[];
  readonly title: string;
  readonly rows: readonly DroppedRow[];
  /** "and {k} more…", or null. */
  readonly more: string | null;
  readonly note: string;
}

export function summarizeDrop(files: readonly File[], policy: UploadPolicy): DropSummary {
  const checked = files.map((file) => ({ file, result: checkFile(file, policy) }));
  const valid = checked.flatMap(({ result }) => ('error' in result ? [] : [result.file]));
  const n = valid.length;
  const rows = checked.slice(0, SHOWN_DROPPED).map(({ file, result }) => ({
    name: file.name,
    mimeType: 'error' in result ? file.type : result.mimeType,
    error: 'error' in result ? result.error : null,
    sizeBytes: file.size,
  }));
  const hidden = files.length - rows.length;
  return {
    valid,
    title: n === 0 ? 'Nothing to upload' : n === 1 ? 'Upload 1 file to your Library?' : `Upload ${n} files to your Library?`,
    rows,
    more: hidden > 0 ? `and ${hidden} more…` : null,
    note:
      n > 0
        ? 'Only you can see them until you share them to a chat.'
        : `None of these files can be uploaded. Allowed: ${policy.label}, up to ${formatSize(policy.maxBytes)}.`,
  };
}
