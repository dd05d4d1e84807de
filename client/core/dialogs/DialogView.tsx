import { useId, useState, type FormEvent, type KeyboardEvent } from 'react';
import { InfoIcon, WarningIcon } from '../ui/icons';
import type { DialogRequest } from './DialogProvider';
import { useModalDialog } from './useModalDialog';
import styles from './DialogView.module.css';

interface DialogViewProps {
  readonly request: DialogRequest;
  readonly onSettle: (ok: boolean, text: string) => void;
}

/** The dialog at the head of the queue, over the dimmed stage. */
export function DialogView({ request, onSettle }: DialogViewProps) {
  const { kind, options } = request;
  const titleId = useId();
  const messageId = useId();
  const [text, setText] = useState(kind === 'prompt' ? (request.options.defaultValue ?? '') : '');
  const danger = kind === 'confirm' && request.options.danger === true;
  const promptEmpty = kind === 'prompt' && text.trim() === '';

  // The platform's modal dialog: the page behind it is inert (Tab stays inside)
  // and it sits in the top layer, above any other overlay.
  const box = useModalDialog(kind === 'prompt' ? ['[data-prompt-input]'] : ['[data-confirm]']);

  // Escape closes this dialog only: it goes no further than the dialog.
  const onKeyDown = (event: KeyboardEvent<HTMLDialogElement>) => {
    if (event.key !== 'Escape') return;
    event.preventDefault();
    event.stopPropagation();
    onSettle(false, '');
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (promptEmpty) return;
    onSettle(true, text);
  };

  const confirmLabel =
    kind === 'alert' ? 'OK' : (request.options.confirmLabel ?? (kind === 'prompt' ? 'Save' : 'Confirm'));
  const cancelLabel = kind === 'confirm' ? (request.options.cancelLabel ?? 'Cancel') : 'Cancel';

  return (
    // Pointer users dismiss by clicking the backdrop (a click on the dialog element itself, outside the form); keyboard users have Escape.
    // eslint-disable-next-line jsx-a11y/no-noninteractive-element-interactions
    <dialog
      ref={box}
      className={styles.dialog}
      role={kind === 'alert' ? undefined : 'alertdialog'}
      aria-modal="true"
      aria-labelledby={titleId}
      aria-describedby={options.message ? messageId : undefined}
      onKeyDown={onKeyDown}
      onCancel={(event) => {
        event.preventDefault();
        onSettle(false, '');
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget) onSettle(false, '');
      }}
    >
      <form className={styles.card} onSubmit={submit}>
        <div className={styles.head}>
          <span className={danger ? styles.symbolDanger : styles.symbol}>{danger ? <WarningIcon size={20} /> : <InfoIcon size={20} />}</span>
          <h2 id={titleId} className={styles.title}>
            {options.title}
          </h2>
        </div>
        {options.message && (
          <p id={messageId} className={styles.message}>
            {options.message}
          </p>
        )}
        {kind === 'prompt' && (
          <input
            data-prompt-input
            className={styles.input}
            aria-labelledby={titleId}
            value={text}
            placeholder={request.options.placeholder}
            onChange={(event) => setText(event.target.value)}
          />
        )}
        <div className={styles.buttons}>
          {kind !== 'alert' && (
            <button type="button" className={styles.cancel} onClick={() => onSettle(false, '')}>
              {cancelLabel}
            </button>
          )}
          <button data-confirm type="submit" className={danger ? styles.danger : styles.primary} disabled={promptEmpty}>
            {confirmLabel}
          </button>
        </div>
      </form>
    </dialog>
  );
}
