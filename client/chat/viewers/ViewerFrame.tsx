import { useEffect, useRef, useState, type ReactNode } from 'react';
import { useModalDialog } from '../../core/dialogs';
import styles from './Viewers.module.css';

const FADE_OUT_MS = 140;

interface ViewerFrameProps {
  readonly label: string;
  /** Asked to close; the frame fades out first. */
  readonly onClose: () => void;
  /** Keys anywhere in the window while the viewer is the top dialog; true when the key was the viewer's. */
  readonly onKey?: (event: KeyboardEvent, close: () => void) => boolean;
  readonly children: (close: () => void) => ReactNode;
}

/**
 * A viewer over the whole window: the platform's modal dialog (the page behind
 * is inert, the viewer sits in the top layer), fading in and out. The element
 * marked `data-viewer-close` gets the focus on opening; on closing the focus
 * returns where it was.
 */
export function ViewerFrame({ label, onClose, onKey, children }: ViewerFrameProps) {
  const box = useModalDialog(['[data-viewer-close]']);
  const [closing, setClosing] = useState(false);
  const closed = useRef(false);
  const latestClose = useRef(onClose);
  latestClose.current = onClose;
  const latestKey = useRef(onKey);
  latestKey.current = onKey;

  const close = useRef(() => {
    if (closed.current) return;
    closed.current = true;
    setClosing(true);
    setTimeout(() => latestClose.current(), FADE_OUT_MS);
  }).current;

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      // A dialog opened over the viewer (a download's question) keeps its keys.
      const target = event.target instanceof Element ? event.target.closest('dialog') : null;
      if (target !== null && target !== box.current) return;
      latestKey.current?.(event, close);
    };
    window.addEventListener('keydown', onKeyDown, true);
    return () => window.removeEventListener('keydown', onKeyDown, true);
  }, [box, close]);

  return (
    // The backdrop closes for pointer users; the keyboard has Escape (the window's keys).
    // eslint-disable-next-line jsx-a11y/no-noninteractive-element-interactions, jsx-a11y/click-events-have-key-events
    <dialog
      ref={box}
      className={`${styles.frame} ${closing ? styles.closing : ''}`}
      aria-label={label}
      aria-modal="true"
      onCancel={(event) => {
        event.preventDefault();
        close();
      }}
      onClick={(event) => {
        if (event.target === event.currentTarget) close();
      }}
      onContextMenu={(event) => event.preventDefault()}
    >
      {children(close)}
    </dialog>
  );
}
