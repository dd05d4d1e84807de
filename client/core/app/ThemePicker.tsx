import { useEffect, useId, useRef, useState } from 'react';
import { ThemeSwatches } from '../../workspace/themes/ThemeSwatches';
import { PaletteIcon } from '../ui/icons';
import styles from './ThemePicker.module.css';

/** A header button with the theme swatches in a small popover. */
export function ThemePicker() {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const popoverId = useId();

  useEffect(() => {
    if (!open) return;
    const onPointerDown = (event: MouseEvent) => {
      if (root.current !== null && !root.current.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onPointerDown);
    document.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onPointerDown);
      document.removeEventListener('keydown', onKey);
    };
  }, [open]);

  return (
    <div ref={root} className={styles.picker}>
      <button
        type="button"
        className={styles.toggle}
        aria-label="Choose theme"
        title="Choose theme"
        aria-expanded={open}
        aria-controls={open ? popoverId : undefined}
        onClick={() => setOpen((value) => !value)}
      >
        <PaletteIcon size={18} />
      </button>
      {open && (
        <div
          id={popoverId}
          className={styles.popover}
          // A chosen swatch closes the picker; the swatches set the theme themselves.
          onClickCapture={(event) => {
            if ((event.target as HTMLElement).closest('button') !== null) setOpen(false);
          }}
        >
          <ThemeSwatches className={styles.swatches} />
        </div>
      )}
    </div>
  );
}
