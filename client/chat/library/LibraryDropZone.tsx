import { useEffect, useMemo, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { useDialog } from '../../core/dialogs';
import { useSession } from '../../core/session/SessionProvider';
import { library } from '../../core/transport/catalogue';
import { createDragZone } from '../composer/dragTracking';
import { formatSize, uploadPolicyFor } from '../composer/uploadPolicy';
import { runUploadBatch } from '../composer/uploadBatch';
import { ChatModal } from '../ui/ChatModal';
import { WarningIcon } from '../../core/ui/icons';
import { FileKindIcon, FileName } from '../ui/FileName';
import { summarizeDrop, type DropSummary } from './dropRules';
import { libraryUploads } from './libraryUploads';
import styles from './Library.module.css';

/**
 * The whole window as a drop zone for the Library, while a user is signed in.
 * It listens on the window, so it only hears drops that no inner zone kept for
 * itself: the thread pane of a selected conversation stops its drops before
 * they get here. It rests while its dialog is shown.
 */
export function LibraryDropZone() {
  const { user } = useSession();
  const dialogs = useDialog();
  const navigate = useNavigate();
  const [dragging, setDragging] = useState(false);
  const [dropped, setDropped] = useState<DropSummary | null>(null);
  const shown = useRef(false);
  shown.current = dropped !== null;
  const policy = uploadPolicyFor(user?.role ?? '');
  const policyNow = useRef(policy);
  policyNow.current = policy;

  const zone = useMemo(() => createDragZone(() => !shown.current, setDragging), []);
  useEffect(() => {
    const drop = (event: DragEvent) => {
      const files = zone.drop(event);
      if (files !== null && files.length > 0) setDropped(summarizeDrop(files, policyNow.current));
    };
    window.addEventListener('dragenter', zone.enter);
    window.addEventListener('dragover', zone.over);
    window.addEventListener('dragleave', zone.leave);
    window.addEventListener('drop', drop);
    return () => {
      window.removeEventListener('dragenter', zone.enter);
      window.removeEventListener('dragover', zone.over);
      window.removeEventListener('dragleave', zone.leave);
      window.removeEventListener('drop', drop);
    };
  }, [zone]);

  const upload = async (summary: DropSummary) => {
    setDropped(null);
    void navigate('/library');
    const { errors } = await runUploadBatch(summary.valid, (file, onProgress) => library.upload(file, onProgress), policyNow.current, libraryUploads.tracker);
    libraryUploads.batchFinished();
    if (errors.length > 0) void dialogs.alert({ title: "Some files weren't uploaded", message: errors.join('\n') });
  };

  return (
    <>
      {dragging && (
        <div className={styles.dropOverlay} aria-hidden="true">
          Drop to upload to your Library
        </div>
      )}
      {dropped !== null && <DropDialog summary={dropped} onCancel={() => setDropped(null)} onUpload={() => void upload(dropped)} />}
    </>
  );
}

function DropDialog({ summary, onCancel, onUpload }: { summary: DropSummary; onCancel: () => void; onUpload: () => void }) {
  const canUpload = summary.valid.length > 0;
  return (
    <ChatModal title={summary.title} onClose={onCancel}>
      <ul className={styles.dropped} aria-label="Dropped files">
        {summary.rows.map((row, index) => (
          <li key={index} className={styles.droppedRow}>
            <span className={row.error === null ? styles.droppedIcon : styles.droppedRefused}>
              {row.error === null ? <FileKindIcon mimeType={row.mimeType} size={18} /> : <WarningIcon size={18} />}
            </span>
            <span className={styles.droppedText}>
              <span className={styles.fileName} title={row.name}>
                <FileName name={row.name} />
              </span>
              <span className={row.error === null ? styles.meta : styles.refusal}>{row.error ?? formatSize(row.sizeBytes)}</span>
            </span>
          </li>
        ))}
      </ul>
      {summary.more !== null && <p className={styles.meta}>{summary.more}</p>}
      <p className={styles.note}>{summary.note}</p>
      <div className={styles.footer}>
        <button type="button" className={styles.secondary} onClick={onCancel}>
          Cancel
        </button>
        {canUpload && (
          <button type="button" className={styles.primary} data-autofocus onClick={onUpload}>
            Upload
          </button>
        )}
      </div>
    </ChatModal>
  );
}
