import { ApiError } from '../../core/transport/ApiError';
import type { Progress } from '../../core/transport/apiTransfer';
import { isolateName } from '../ui/isolate';
import { checkFile, type UploadPolicy } from './uploadPolicy';
import type { UploadTracker } from './uploadTracker';

// One batch of files to one upload endpoint: the refused ones are named with
// their reason, the others upload together, and each failure is named too.

export type UploadCall<T> = (file: File, onProgress: Progress) => Promise<T>;

export interface LateUploads<T> {
  /** The record of a file uploaded by its "Retry" after the batch had settled. */
  readonly uploaded: (record: T) => void;
  /** A retry that failed other than on the network, as a line like the batch's errors. */
  readonly failed: (error: string) => void;
}

export interface UploadBatchResult<T> {
  /** The records of the uploaded files, in the order given. */
  readonly uploaded: readonly T[];
  /** One line per refused or failed file, in the order given. */
  readonly errors: readonly string[];
}

/** The file labelled with `mimeType`, when that differs from what the system reported. */
const onNetwork = (error: unknown) => error instanceof ApiError && error.kind === 'network';

function labelled(file: File, mimeType: string): File {
  return file.type === mimeType ? file : new File([file], file.name, { type: mimeType, lastModified: file.lastModified });
}

const NOT_YET = Symbol('kept for a retry');

function failureText(name: string, error: unknown): string {
  const fileName = isolateName(name);
  if (error instanceof ApiError && error.kind === 'network') return `"${fileName}" failed to upload — check your connection and try again.`;
  if (error instanceof Error && error.message !== '') return `"${fileName}": ${error.message}`;
  return `"${fileName}" failed to upload.`;
}

/**
 * Uploads the files. With a tracker and `late`, a file that fails on the
 * network stays in the progress list with "Retry" instead of being named as a
 * failure, and what its retry uploads goes to `late`.
 */
export async function runUploadBatch<T>(
  files: readonly File[],
  upload: UploadCall<T>,
  policy: UploadPolicy,
  tracker?: UploadTracker,
  late?: LateUploads<T>,
): Promise<UploadBatchResult<T>> {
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
      const attempt = () => upload(labelled(file, mimeType), (fraction) => entry?.progress(fraction));
      try {
        const record = await attempt();
        entry?.finish();
        return record;
      } catch (error) {
        if (entry === undefined || late === undefined || !onNetwork(error)) {
          entry?.finish();
          throw error;
        }
        const retry = async () => {
          entry.restart();
          try {
            const record = await attempt();
            entry.finish();
            late.uploaded(record);
          } catch (again) {
            if (onNetwork(again)) entry.fail(() => void retry());
            else {
              entry.finish();
              late.failed(failureText(file.name, again));
            }
          }
        };
        entry.fail(() => void retry());
        return NOT_YET;
      }
    }),
  );
  const uploaded: T[] = [];
  const failed: string[] = [];
  outcomes.forEach((outcome, index) => {
    if (outcome.status === 'fulfilled') {
      if (outcome.value !== NOT_YET) uploaded.push(outcome.value);
    }
    else failed.push(failureText(valid[index]!.file.name, outcome.reason));
  });
  return { uploaded, errors: [...refused, ...failed] };
}
