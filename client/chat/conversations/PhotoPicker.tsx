import { useRef, useState, type ChangeEvent } from 'react';
import { useDialog } from '../../core/dialogs';
import { Avatar } from '../../core/ui/Avatar';
import { InlineSpinner } from '../../core/ui/Spinner';
import { errorText } from '../ui/errorText';
import { PHOTO_ACCEPT, photoProblem } from './photoRules';
import styles from './Manage.module.css';

export interface PhotoPickerProps {
  /** For the initials when there is no photo. */
  readonly name: string;
  readonly photoUrl: string | null;
  readonly hint: string;
  readonly editable: boolean;
  readonly size?: number;
  readonly upload: (file: File, onProgress: (fraction: number) => void) => Promise<unknown>;
  readonly remove: () => Promise<unknown>;
  /** The message of the "Remove the photo?" question. */
  readonly removalText: string;
}

/** A photo with its upload and removal: the group's photo, and the user's own on the Settings page. */
export function PhotoPicker({ name, photoUrl, hint, editable, size = 72, upload, remove, removalText }: PhotoPickerProps) {
  const dialogs = useDialog();
  const chooser = useRef<HTMLInputElement>(null);
  const [progress, setProgress] = useState<number | null>(null);
  const [removing, setRemoving] = useState(false);
  const busy = progress !== null || removing;

  const chosen = async (event: ChangeEvent<HTMLInputElement>) => {
    const file = event.target.files?.[0];
    // Reset, so choosing the same file again is a change.
    event.target.value = '';
    if (file === undefined) return;
    const problem = photoProblem(file);
    if (problem !== null) {
      void dialogs.alert({ title: "Can't use that photo", message: problem });
      return;
    }
    setProgress(0);
    try {
      await upload(file, (fraction) => setProgress(Math.min(1, Math.max(0, fraction))));
    } catch (error) {
      void dialogs.alert({ title: 'Photo not updated', message: errorText(error, 'Please try again.') });
    } finally {
      setProgress(null);
    }
  };

  const askRemove = async () => {
    const confirmed = await dialogs.confirm({ title: 'Remove the photo?', message: removalText, confirmLabel: 'Remove', danger: true });
    if (!confirmed) return;
    setRemoving(true);
    try {
      await remove();
    } catch (error) {
      void dialogs.alert({ title: 'Photo not removed', message: errorText(error, 'Please try again.') });
    } finally {
      setRemoving(false);
    }
  };

  const percent = progress === null ? 0 : Math.round(progress * 100);
  return (
    <div className={styles.photoPicker}>
      <div className={styles.photoFrame} style={{ width: size, height: size }}>
        <Avatar name={name} url={photoUrl} size={size} />
        {progress !== null && (
          <div className={styles.photoProgress} role="progressbar" aria-label="Uploading photo" aria-valuemin={0} aria-valuemax={100} aria-valuenow={percent}>
            {progress >= 1 ? <InlineSpinner size={18} /> : `${percent}%`}
          </div>
        )}
      </div>
      <div className={styles.photoText}>
        <span className={styles.photoName}>{name}</span>
        <span className={styles.hint}>{hint}</span>
        {editable && (
          <div className={styles.photoButtons}>
            <button type="button" className={styles.secondary} disabled={busy} onClick={() => chooser.current?.click()}>
              {photoUrl ? 'Change photo' : 'Upload photo'}
            </button>
            {photoUrl && (
              <button type="button" className={styles.secondary} disabled={busy} onClick={() => void askRemove()}>
                {removing && <InlineSpinner size={12} />} Remove
              </button>
            )}
            <input ref={chooser} type="file" aria-label="Photo file" accept={PHOTO_ACCEPT} hidden onChange={(event) => void chosen(event)} />
          </div>
        )}
      </div>
    </div>
  );
}
