import { useRef, type KeyboardEvent } from 'react';
import { InlineSpinner } from '../../core/ui/Spinner';
import type { Attachment } from '../records';
import { CloseIcon, PaperclipIcon, SendIcon } from '../ui/chatIcons';
import { FileName } from '../ui/FileName';
import { ProgressList } from './ProgressList';
import type { UploadTracker } from './uploadTracker';
import styles from './Composer.module.css';

interface ComposerProps {
  readonly text: string;
  readonly staged: readonly Attachment[];
  readonly uploading: boolean;
  readonly tracker: UploadTracker;
  readonly onText: (text: string) => void;
  readonly onUnstage: (index: number) => void;
  readonly onSend: () => void;
  readonly onPick: (files: File[]) => void;
  /** A passing word about sending ("Slow down — …"), announced once. */
  readonly notice?: string | null;
}

/** The foot of the thread pane: uploads in progress, staged files, and the line to write in. */
export function Composer({ text, staged, uploading, tracker, onText, onUnstage, onSend, onPick, notice = null }: ComposerProps) {
  const picker = useRef<HTMLInputElement>(null);
  const nothingToSend = text.trim() === '' && staged.length === 0;

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      onSend();
    }
  };

  return (
    <div className={styles.composer} data-tour="chat-composer">
      <p className={styles.notice} role="status">
        {notice}
      </p>
      <ProgressList tracker={tracker} />
      {staged.length > 0 && (
        <ul className={styles.chips} aria-label="Attached files">
          {staged.map((attachment, index) => (
            <li key={`${attachment.id}-${index}`} className={styles.chip}>
              <PaperclipIcon size={14} />
              <FileName name={attachment.fileName} className={styles.chipName} />
              <button type="button" className={styles.chipRemove} aria-label={`Remove ${attachment.fileName}`} title="Remove" onClick={() => onUnstage(index)}>
                <CloseIcon size={13} />
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className={styles.row}>
        <button
          type="button"
          className={styles.attach}
          title="Attach files (or drag them into the chat)"
          aria-label="Attach files (or drag them into the chat)"
          disabled={uploading}
          onClick={() => picker.current?.click()}
        >
          {uploading ? <InlineSpinner size={16} label="Uploading" /> : <PaperclipIcon size={19} />}
        </button>
        <input
          ref={picker}
          type="file"
          multiple
          hidden
          onChange={(event) => {
            const files = Array.from(event.target.files ?? []);
            // Cleared, so the same file can be chosen again.
            event.target.value = '';
            if (files.length > 0) onPick(files);
          }}
        />
        <input
          className={styles.field}
          type="text"
          placeholder="Type a message…"
          aria-label="Message"
          value={text}
          onChange={(event) => onText(event.target.value)}
          onKeyDown={onKeyDown}
        />
        <button type="button" className={styles.send} title="Send" aria-label="Send" disabled={nothingToSend} onClick={onSend}>
          <SendIcon size={18} />
        </button>
      </div>
    </div>
  );
}
