import { memo } from 'react';
import { Avatar } from '../../core/ui/Avatar';
import type { Attachment } from '../records';
import { EditIcon, TrashIcon } from '../ui/chatIcons';
import { AttachmentView } from './AttachmentView';
import { CopyButton } from './CopyButton';
import { dividerText, timeText } from './dividers';
import { InlineEditor } from './InlineEditor';
import { copyText, type MessageFacts } from './messageFacts';
import { MessageText } from './MessageText';
import { messageName } from './messageName';
import styles from './MessageRow.module.css';

export interface RowActions {
  readonly edit: (id: string) => void;
  readonly cancelEdit: () => void;
  readonly saveEdit: (id: string, text: string) => void;
  readonly remove: (id: string) => void;
  readonly togglePick: (id: string) => void;
  readonly openPhoto: (attachment: Attachment) => void;
  readonly openDocument: (attachment: Attachment) => void;
  readonly download: (attachment: Attachment) => void;
}

interface MessageRowProps {
  readonly facts: MessageFacts;
  readonly editing: boolean;
  readonly saving: boolean;
  readonly selecting: boolean;
  readonly picked: boolean;
  readonly downloads: ReadonlyMap<string, number>;
  readonly actions: RowActions;
}

/** One message: its divider, the bubble with text and files, and the line of time and actions. */
export const MessageRow = memo(function MessageRow({ facts, editing, saving, selecting, picked, downloads, actions }: MessageRowProps) {
  const { message, own, divider, continues, firstOfRun, lastOfRun } = facts;
  const copy = copyText(message);
  const sent = new Date(message.createdAt);
  const pickable = selecting && own;
  const rowClass = [styles.row, own ? styles.own : styles.other, continues ? styles.continues : '', selecting && !own ? styles.dimmed : '', pickable ? styles.pickable : '']
    .filter(Boolean)
    .join(' ');

  const row = (
    <div className={rowClass}>
      {pickable && <input type="checkbox" className={styles.pick} aria-label="Select message" checked={picked} onChange={() => actions.togglePick(message.id)} />}
      {!own && (
        <div className={styles.avatarColumn}>
          {lastOfRun && (
            <span title={message.author.fullName}>
              <Avatar name={message.author.fullName} url={message.author.avatarUrl} size={30} />
            </span>
          )}
        </div>
      )}
      <div className={styles.stack}>
        {!own && firstOfRun && <div className={styles.author}>{message.author.fullName}</div>}
        <div className={styles.bubble}>
          {editing ? (
            <InlineEditor initial={message.body ?? ''} saving={saving} onSave={(text) => actions.saveEdit(message.id, text)} onCancel={actions.cancelEdit} />
          ) : (
            <>
              {message.body !== null && message.body !== '' && (
                <div className={styles.text}>
                  <MessageText text={message.body} />
                </div>
              )}
              {message.attachments.length > 0 && (
                <div className={styles.attachments}>
                  {message.attachments.map((attachment) => (
                    <AttachmentView
                      key={attachment.id}
                      attachment={attachment}
                      progress={downloads.get(attachment.id)}
                      inert={selecting}
                      onOpenPhoto={() => actions.openPhoto(attachment)}
                      onOpenDocument={() => actions.openDocument(attachment)}
                      onDownload={() => actions.download(attachment)}
                    />
                  ))}
                </div>
              )}
            </>
          )}
        </div>
        <div className={styles.meta}>
          <time dateTime={message.createdAt}>{timeText(sent)}</time>
          {message.editedAt !== null && <span> · edited</span>}
          {!editing && !selecting && (
            <span className={styles.actions}>
              {copy !== '' && <CopyButton text={copy} />}
              {own && (
                <>
                  <button type="button" className={styles.action} title="Edit message" aria-label="Edit message" onClick={() => actions.edit(message.id)}>
                    <EditIcon size={15} />
                  </button>
                  <button type="button" className={styles.action} title="Delete message" aria-label="Delete message" onClick={() => actions.remove(message.id)}>
                    <TrashIcon size={15} />
                  </button>
                </>
              )}
            </span>
          )}
        </div>
      </div>
    </div>
  );

  return (
    <li className={styles.item} data-message-id={message.id} aria-label={messageName(message, timeText(sent))}>
      {divider && (
        <div className={styles.divider} role="separator">
          <span>{dividerText(message.createdAt)}</span>
        </div>
      )}
      {pickable ? (
        // A click anywhere on the row picks it: the row is the check box's label, and nothing inside it takes the click.
        <label className={styles.pickArea}>{row}</label>
      ) : (
        row
      )}
    </li>
  );
});
