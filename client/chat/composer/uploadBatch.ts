import { ApiError } from '../../core/transport/ApiError';
import type { Progress } from '../../core/transport/apiTransfer';
import { isolateName } from '../ui/isolate';
import { checkFile, type UploadPolicy } from './uploadPolicy';
import type { UploadTracker } from './uploadTracker';

// One batch of files to one upload endpoint: the refused ones are named with
// their reason, the others upload together, and each failure is named too.

export type UploadCall<T> = (file: File, onProgress: Progress) => Promise<T>;

export interface UploadBatchResult<T> {
  /** The records of the uploaded files, in the order given. */
  readonly uploaded: readonly T[];
  /** One line per refused or failed file, in the order given. */
  readonly errors: readonly string[];
}

/** The file labelled with `mimeType`, when that differs from what the system reported. */
function labelled(file: File, mimeType: string): File {
  return file.type === mimeType ? file : new File([file], file.name, { type: mimeType, lastModified: file.lastModified });
}

function failureText(name: string, error: unknown): string {
  const fileName = isolateName(name);
  if (error instanceof ApiError && error.kind === 'network') return `"${fileName}" failed to upload — check your connection and try again.`;
  if (error instanceof Error && error.message !== '') return `"${fileName}": ${error.message}`;
  return `"${fileName}" failed to upload.`;
}

export async function runUploadBatch<T>(files: readonly File[], upload: UploadCall<T>, policy: UploadPolicy, tracker?: UploadTracker): Promise<UploadBatchResult<T>> {
  const refused: string[] = [];
  const valid = files.flatMap((file) => {
    const checked = checkFile(file, policy);
    if ('error' in checked) {
      refused.push(checked.error);
      return [];
    }
    return [checked];
  });
  const outcomes = await Promise.allSettled(
    valid.map(async ({ file, mimeType }) => {
      const entry = tracker?.start(file, mimeType);
      try {
        return await upload(labelled(file, mimeType), (fraction) => entry?.progress(fraction));
      } finally {
        entry?.finish();
      }
    }),
  );
  const uploaded: T[] = [];
  const failed: string[] = [];
  outcomes.forEach((outcome, index) => {
    if (outcome.status === 'fulfilled') uploaded.push(outcome.value);
    else failed.push(failureText(valid[index]!.file.name, outcome.reason));
  });
  return { uploaded, errors: [...refused, ...failed] };
}
