import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { InfoIcon, WarningIcon } from '../ui/icons';
import type { DialogRequest } from './DialogProvider';
import styles from './DialogView.module.css';

interface DialogViewProps {
  readonly request: DialogRequest;
  readonly onSettle: (ok: boolean, text: string) => void;
}

/** The dialog at the head of the queue, over a dimmed page. */
export function DialogView({ request, onSettle }: DialogViewProps) {
  const { kind, options } = request;
  const titleId = useId();
  const messageId = useId();
  const [text, setText] = useState(kind === 'prompt' ? (request.options.defaultValue ?? '') : '');
  const input = useRef<HTMLInputElement>(null);
  const confirmButton = useRef<HTMLButtonElement>(null);
  const danger = kind === 'confirm' && request.options.danger === true;
  const promptEmpty = kind === 'prompt' && text.trim() === '';

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    (kind === 'prompt' ? input.current : confirmButton.current)?.focus();
    return () => previous?.focus();
  }, [kind]);

  const latest = useRef(onSettle);
  useEffect(() => {
    latest.current = onSettle;
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape') return;
      event.preventDefault();
      latest.current(false, '');
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, []);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (promptEmpty) return;
    onSettle(true, text);
  };

  const confirmLabel =
    kind === 'alert' ? 'OK' : (request.options.confirmLabel ?? (kind === 'prompt' ? 'Save' : 'Confirm'));
  const cancelLabel = kind === 'confirm' ? (request.options.cancelLabel ?? 'Cancel') : 'Cancel';

  return (
    // Pointer users dismiss by clicking the backdrop; keyboard users have Escape (handled on the document).
    // eslint-disable-next-line jsx-a11y/click-events-have-key-events, jsx-a11y/no-static-element-interactions
    <div
      className={styles.backdrop}
      onClick={(event) => {
        if (event.target === event.currentTarget) onSettle(false, '');
      }}
    >
      <form
        className={styles.dialog}
        role={kind === 'alert' ? 'dialog' : 'alertdialog'}
        aria-modal="true"
        aria-labelledby={titleId}
        aria-describedby={options.message ? messageId : undefined}
        onSubmit={submit}
      >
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
            ref={input}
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
          <button ref={confirmButton} type="submit" className={danger ? styles.danger : styles.primary} disabled={promptEmpty}>
            {confirmLabel}
          </button>
        </div>
      </form>
    </div>
  );
}
