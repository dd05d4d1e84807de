import { useId, useRef, type ReactNode } from 'react';
import { useModalDialog } from '../../core/dialogs';
import { CloseIcon } from './chatIcons';
import styles from './ChatModal.module.css';

interface ChatModalProps {
  /** Shown as the heading; also the dialog's accessible name unless `label` is given. */
  readonly title: string;
  readonly label?: string;
  /** A line under the title (the file a share is about). */
  readonly subtitle?: ReactNode;
  readonly onClose: () => void;
  readonly wide?: boolean;
  readonly children: ReactNode;
}

/**
 * A chat dialog in the platform's modal dialog: the page behind it is inert
 * (Tab stays inside), Escape and a click on the backdrop close it, and the
 * focus goes to the element marked `data-autofocus` (else the close button)
 * and back where it was on closing. Questions asked from inside it through the
 * dialog service open above it.
 */
export function ChatModal({ title, label, subtitle, onClose, wide = false, children }: ChatModalProps) {
  const titleId = useId();
  const box = useModalDialog(['[data-autofocus]', '[data-modal-close]']);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;


  return (
    // The backdrop closes for pointer users; the keyboard has Escape and the close button.
    // eslint-disable-next-line jsx-a11y/no-noninteractive-element-interactions, jsx-a11y/click-events-have-key-events
    <dialog
      ref={box}
      className={styles.dialog}
      aria-modal="true"
      aria-label={label}
      aria-labelledby={label === undefined ? titleId : undefined}
      onCancel={(event) => {
        event.preventDefault();
        latestClose.current();
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget) latestClose.current();
      }}
    >
      <div className={`${styles.card} ${wide ? styles.wide : ''}`}>
        <div className={styles.head}>
          <div className={styles.headText}>
            <h2 id={titleId} className={styles.title}>
              {title}
            </h2>
            {subtitle !== undefined && <p className={styles.subtitle}>{subtitle}</p>}
          </div>
          <button type="button" className={styles.close} aria-label="Close" title="Close" data-modal-close onClick={() => latestClose.current()}>
            <CloseIcon size={18} />
          </button>
        </div>
        <div className={styles.body}>{children}</div>
      </div>
    </dialog>
  );
}
