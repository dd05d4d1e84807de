import { formatSize } from '../composer/uploadPolicy';
import type { Attachment } from '../records';
import { FileKindIcon, FileName } from '../ui/FileName';
import styles from './MessageRow.module.css';

/** Files that open in the document viewer rather than download. */
const VIEWER_TYPES = new Set([
  'application/pdf',
  'application/vnd.ms-powerpoint',
  'application/vnd.openxmlformats-officedocument.presentationml.presentation',
]);

interface AttachmentViewProps {
  readonly attachment: Attachment;
  /** The download's fraction while it runs. */
  readonly progress: number | undefined;
  readonly onOpenPhoto: () => void;
  readonly onOpenDocument: () => void;
  readonly onDownload: () => void;
  /** In selection mode a click picks the row instead. */
  readonly inert: boolean;
}

export function AttachmentView({ attachment, progress, onOpenPhoto, onOpenDocument, onDownload, inert }: AttachmentViewProps) {
  const { fileName, mimeType } = attachment;
  if (mimeType.startsWith('image/')) {
    return (
      <button type="button" className={styles.photo} aria-label={`View photo ${fileName}`} tabIndex={inert ? -1 : undefined} onClick={inert ? undefined : onOpenPhoto}>
        <img src={attachment.fileUrl} alt="" loading="lazy" />
      </button>
    );
  }
  const opens = VIEWER_TYPES.has(mimeType);
  const downloading = progress !== undefined;
  return (
    <button
      type="button"
      className={styles.file}
      title={`${opens ? 'Open' : 'Download'} ${fileName}`}
      disabled={downloading}
      tabIndex={inert ? -1 : undefined}
      onClick={inert ? undefined : opens ? onOpenDocument : onDownload}
    >
      <FileKindIcon mimeType={mimeType} />
      <FileName name={fileName} className={styles.fileName} />
      <span className={styles.fileSize}>{downloading ? `${Math.round(progress * 100)}%` : formatSize(attachment.sizeBytes)}</span>
    </button>
  );
}
