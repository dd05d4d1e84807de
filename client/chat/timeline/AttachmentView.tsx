import { formatSize } from '../composer/uploadPolicy';
import type { Attachment } from '../records';
import { FileKindIcon, FileName } from '../ui/FileName';
import { opensIn } from '../viewers/attachmentKinds';
import styles from './MessageRow.module.css';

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
  const opens = opensIn(mimeType);
  if (opens === 'photo') {
    return (
      <button type="button" className={styles.photo} aria-label={`View photo ${fileName}`} tabIndex={inert ? -1 : undefined} onClick={inert ? undefined : onOpenPhoto}>
        {/* Not lazy: the host's engine never starts a lazy picture in the panel, and the window of mounted messages bounds how many load. */}
        <img src={attachment.fileUrl} alt="" decoding="async" />
      </button>
    );
  }
  const downloading = progress !== undefined;
  return (
    <button
      type="button"
      className={styles.file}
      title={`${opens === 'document' ? 'Open' : 'Download'} ${fileName}`}
      disabled={downloading}
      tabIndex={inert ? -1 : undefined}
      onClick={inert ? undefined : opens === 'document' ? onOpenDocument : onDownload}
    >
      <FileKindIcon mimeType={mimeType} />
      <FileName name={fileName} className={styles.fileName} />
      <span className={styles.fileSize}>{downloading ? `${Math.round(progress * 100)}%` : formatSize(attachment.sizeBytes)}</span>
    </button>
  );
}
