import { useEffect, useRef } from 'react';

/** Where a typed "/" is text, not a shortcut. */
const typesText = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || target.closest('input, textarea, select, [role="textbox"]') !== null);

/**
 * Ctrl+K and Ctrl+F (Cmd on a Mac) call `focus` from anywhere on the page; "/"
 * does from the timeline and wherever else it would not be typed, outside a
 * dialog.
 */
export function useSearchShortcuts(focus: () => void): void {
  const latest = useRef(focus);
  useEffect(() => {
    latest.current = focus;
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.defaultPrevented || event.altKey) return;
      const command = event.ctrlKey || event.metaKey;
      const key = event.key.toLowerCase();
      const chord = command && !event.shiftKey && (key === 'k' || key === 'f');
      const slash = !command && event.key === '/' && !typesText(event.target) && !(event.target instanceof Element && event.target.closest('dialog, [role="dialog"]'));
      if (!chord && !slash) return;
      event.preventDefault();
      latest.current();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
