import { useLayoutEffect, useRef, useState, type KeyboardEvent } from 'react';
import { InlineSpinner } from '../../core/ui/Spinner';
import styles from './MessageRow.module.css';

export const EDITOR_MAX_HEIGHT = 240;

interface InlineEditorProps {
  readonly initial: string;
  readonly saving: boolean;
  readonly onSave: (text: string) => void;
  readonly onCancel: () => void;
}

/** The edit box in place of a message's content: Enter saves, Shift+Enter breaks the line, Escape cancels. */
export function InlineEditor({ initial, saving, onSave, onCancel }: InlineEditorProps) {
  const [text, setText] = useState(initial);
  const box = useRef<HTMLTextAreaElement>(null);

  useLayoutEffect(() => {
    const field = box.current;
    if (field === null) return;
    field.focus();
    field.setSelectionRange(field.value.length, field.value.length);
  }, []);

  // One line high at first, growing with the text up to the limit, then scrolling.
  useLayoutEffect(() => {
    const field = box.current;
    if (field === null) return;
    field.style.height = 'auto';
    field.style.height = `${Math.min(field.scrollHeight, EDITOR_MAX_HEIGHT)}px`;
  }, [text]);

  const empty = text.trim() === '';
  const save = () => {
    if (!saving && !empty) onSave(text);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onCancel();
    } else if (event.key === 'Enter' && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      save();
    }
  };

  return (
    <div className={styles.editor}>
      <textarea ref={box} className={styles.editBox} rows={1} aria-label="Edit message" value={text} onChange={(event) => setText(event.target.value)} onKeyDown={onKeyDown} />
      <div className={styles.editorFoot}>
        <span className={styles.hint}>Enter to save · Shift+Enter for a new line · Esc to cancel</span>
        <button type="button" className={styles.secondary} onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className={styles.primary} disabled={saving || empty} onClick={save}>
          {saving ? <InlineSpinner label="Saving" /> : 'Save'}
        </button>
      </div>
    </div>
  );
}
