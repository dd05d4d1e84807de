import { useSyncExternalStore } from 'react';
import { InlineSpinner } from '../../core/ui/Spinner';
import { FileKindIcon, FileName } from '../ui/FileName';
import type { UploadTracker } from './uploadTracker';
import styles from './Composer.module.css';

export function useUploads(tracker: UploadTracker) {
  return useSyncExternalStore(tracker.subscribe, tracker.entries, tracker.entries);
}

/** The running uploads with their progress; nothing while none runs. */
export function ProgressList({ tracker }: { tracker: UploadTracker }) {
  const entries = useUploads(tracker);
  if (entries.length === 0) return null;
  return (
    <ul className={styles.progressList} aria-label="Uploads in progress">
      {entries.map((entry) => {
        const percent = Math.round(entry.progress * 100);
        if (entry.status === 'failed') {
          return (
            <li key={entry.id} className={`${styles.progressItem} ${styles.progressFailed}`}>
              <FileKindIcon mimeType={entry.mimeType} size={16} />
              <span className={styles.progressName} title={entry.fileName}>
                <FileName name={entry.fileName} />
              </span>
              <span className={styles.progressState} role="status">
                Upload failed — check your connection
              </span>
              <span className={styles.progressActions}>
                <button type="button" className={styles.progressAction} aria-label={`Retry uploading ${entry.fileName}`} onClick={entry.retry}>
                  Retry
                </button>
                <button type="button" className={styles.progressAction} aria-label={`Remove ${entry.fileName}`} onClick={() => tracker.dismiss(entry.id)}>
                  Remove
                </button>
              </span>
            </li>
          );
        }
        return (
          <li key={entry.id} className={styles.progressItem}>
            <FileKindIcon mimeType={entry.mimeType} size={16} />
            <span className={styles.progressName} title={entry.fileName}>
              <FileName name={entry.fileName} />
            </span>
            <span className={styles.progressState}>
              {entry.status === 'processing' ? (
                <>
                  <InlineSpinner size={12} /> Processing…
                </>
              ) : (
                `${percent}%`
              )}
            </span>
            <progress className={styles.bar} aria-label={`Uploading ${entry.fileName}`} max={100} value={percent} />
          </li>
        );
      })}
    </ul>
  );
}
