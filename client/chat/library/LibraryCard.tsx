import { memo } from 'react';
import { InlineSpinner } from '../../core/ui/Spinner';
import { formatSize } from '../composer/uploadPolicy';
import { DownloadIcon, TrashIcon } from '../ui/chatIcons';
import { FileKindIcon, FileName } from '../ui/FileName';
import { isImage, opensIn } from '../viewers/attachmentKinds';
import { dateText, sharerLine, type LibraryItem } from './libraryRules';
import styles from './Library.module.css';

export type CardAction = 'open' | 'download' | 'share' | 'delete';

interface LibraryCardProps {
  readonly item: LibraryItem;
  readonly self: string;
  readonly names: ReadonlyMap<string, string>;
  readonly deletable: boolean;
  readonly deleting: boolean;
  /** The download's progress, 0 to 1, while it runs. */
  readonly downloading: number | undefined;
  /** One handler for every card, so a new page renders only its own cards. */
  readonly onAction: (action: CardAction, item: LibraryItem) => void;
}

export const LibraryCard = memo(function LibraryCard({ item, self, names, deletable, deleting, downloading, onAction }: LibraryCardProps) {
  const date = dateText(item.createdAt);
  const line = sharerLine(item, self, names);
  const opens = opensIn(item.mimeType);
  const openLabel = opens === 'photo' ? `View ${item.fileName}` : opens === 'document' ? `Open ${item.fileName}` : `Download ${item.fileName}`;
  return (
    <li className={styles.card}>
      <button type="button" className={styles.preview} aria-label={openLabel} title={openLabel} onClick={() => onAction(opens === 'download' ? 'download' : 'open', item)}>
        {/* Not lazy: the host's engine never starts a lazy picture in the panel; the pages of the list bound how many load. */}
        {isImage(item.mimeType) ? <img src={item.fileUrl} alt="" decoding="async" className={styles.thumb} /> : <FileKindIcon mimeType={item.mimeType} size={40} />}
      </button>
      <div className={styles.cardText}>
        <span className={styles.fileName} title={item.fileName}>
          <FileName name={item.fileName} />
        </span>
        <span className={styles.meta}>
          {formatSize(item.sizeBytes)} · {date}
        </span>
        <span className={styles.meta} title={line.where ?? undefined}>
          {line.text}
        </span>
      </div>
      <div className={styles.actions}>
        <button type="button" className={styles.action} aria-label={`Share ${item.fileName}`} onClick={() => onAction('share', item)}>
          Share
        </button>
        <button type="button" className={styles.action} aria-label={`Download ${item.fileName}`} disabled={downloading !== undefined} onClick={() => onAction('download', item)}>
          <DownloadIcon size={14} />
          {downloading !== undefined ? `${Math.round(downloading * 100)}%` : 'Download'}
        </button>
        {deletable && (
          <button type="button" className={styles.deleteAction} aria-label={`Delete ${item.fileName}`} disabled={deleting} onClick={() => onAction('delete', item)}>
            {deleting ? <InlineSpinner size={12} /> : <TrashIcon size={14} />}
            Delete
          </button>
        )}
      </div>
    </li>
  );
});
