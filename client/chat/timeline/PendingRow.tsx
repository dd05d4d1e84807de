import { memo } from 'react';
import type { OutboxEntry } from '../outbox/outbox';
import { FileKindIcon, FileName } from '../ui/FileName';
import { MessageText } from './MessageText';
import styles from './MessageRow.module.css';

export interface PendingActions {
  /** "Retry now" / "Retry". */
  readonly retry: (clientMessageId: string) => void;
  readonly remove: (clientMessageId: string) => void;
}

/** What the row says of its state; "Sending…" only to screen readers, the bubble's look says it to the eye. */
export function pendingStatus(entry: OutboxEntry): { text: string; visible: boolean } {
  if (entry.state === 'queued') return { text: 'Not sent yet — will retry', visible: true };
  if (entry.state === 'stopped') return { text: entry.error ?? 'Not sent', visible: true };
  return { text: 'Sending…', visible: false };
}

/** One of the user's messages the server has not confirmed: faded while sending, marked when waiting or refused. */
export const PendingRow = memo(function PendingRow({ entry, actions }: { entry: OutboxEntry; actions: PendingActions }) {
  const { clientMessageId, state } = entry;
  const status = pendingStatus(entry);
  const waiting = state === 'queued' || state === 'stopped';
  return (
    <li className={styles.item} data-client-message-id={clientMessageId} data-pending={state}>
      <div className={`${styles.row} ${styles.own} ${styles.pending}`}>
        <div className={styles.stack}>
          <div className={`${styles.bubble} ${waiting ? styles.unsent : ''} ${state === 'stopped' ? styles.refused : ''}`}>
            {entry.body !== null && entry.body !== '' && (
              <div className={styles.text}>
                <MessageText text={entry.body} />
              </div>
            )}
            {entry.attachments.length > 0 && (
              <ul className={styles.pendingFiles} aria-label="Files">
                {entry.attachments.map((attachment) => (
                  <li key={attachment.id} className={styles.pendingFile}>
                    <FileKindIcon mimeType={attachment.mimeType} size={16} />
                    <FileName name={attachment.fileName} />
                  </li>
                ))}
              </ul>
            )}
          </div>
          <div className={`${styles.meta} ${state === 'stopped' ? styles.refusedText : ''}`}>
            <span role="status" className={status.visible ? undefined : styles.visuallyHidden}>
              {status.text}
            </span>
            {waiting && (
              <span className={styles.pendingActions}>
                <button type="button" className={styles.pendingAction} onClick={() => actions.retry(clientMessageId)}>
                  {state === 'queued' ? 'Retry now' : 'Retry'}
                </button>
                <button type="button" className={styles.pendingAction} onClick={() => actions.remove(clientMessageId)}>
                  Delete
                </button>
              </span>
            )}
          </div>
        </div>
      </div>
    </li>
  );
});
