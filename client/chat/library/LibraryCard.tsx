import { InlineSpinner } from '../../core/ui/Spinner';
import { formatSize } from '../composer/uploadPolicy';
import { DownloadIcon, TrashIcon } from '../ui/chatIcons';
import { FileKindIcon, FileName } from '../ui/FileName';
import { isImage, opensIn } from '../viewers/attachmentKinds';
import { dateText, sharerLine, type LibraryItem } from './libraryRules';
import styles from './Library.module.css';

interface LibraryCardProps {
  readonly item: LibraryItem;
  readonly self: string;
  readonly names: ReadonlyMap<string, string>;
  readonly deletable: boolean;
  readonly deleting: boolean;
  /** The download's progress, 0 to 1, while it runs. */
  readonly downloading: number | undefined;
  readonly onOpen: () => void;
  readonly onDownload: () => void;
  readonly onShare: () => void;
  readonly onDelete: () => void;
}

export function LibraryCard({ item, self, names, deletable, deleting, downloading, onOpen, onDownload, onShare, onDelete }: LibraryCardProps) {
  const date = dateText(item.createdAt);
  const line = sharerLine(item, self, names);
  const opens = opensIn(item.mimeType);
  const openLabel = opens === 'photo' ? `View ${item.fileName}` : opens === 'document' ? `Open ${item.fileName}` : `Download ${item.fileName}`;
  return (
    <li className={styles.card}>
      <button type="button" className={styles.preview} aria-label={openLabel} title={openLabel} onClick={opens === 'download' ? onDownload : onOpen}>
        {isImage(item.mimeType) ? <img src={item.fileUrl} alt="" loading="lazy" className={styles.thumb} /> : <FileKindIcon mimeType={item.mimeType} size={40} />}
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
        <button type="button" className={styles.action} aria-label={`Share ${item.fileName}`} onClick={onShare}>
          Share
        </button>
        <button type="button" className={styles.action} aria-label={`Download ${item.fileName}`} disabled={downloading !== undefined} onClick={onDownload}>
          <DownloadIcon size={14} />
          {downloading !== undefined ? `${Math.round(downloading * 100)}%` : 'Download'}
        </button>
        {deletable && (
          <button type="button" className={styles.deleteAction} aria-label={`Delete ${item.fileName}`} disabled={deleting} onClick={onDelete}>
            {deleting ? <InlineSpinner size={12} /> : <TrashIcon size={14} />}
            Delete
          </button>
        )}
      </div>
    </li>
  );
}
