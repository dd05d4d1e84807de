import { useLayoutEffect, useRef } from 'react';

/**
 * Shows a `<dialog>` as the platform's modal while it is mounted: in the top
 * layer with the page behind it inert and Tab kept inside. The focus goes to
 * the first element that one of `focusFirst` (selectors, in order of
 * preference) finds in it, and back where it was when the dialog goes.
 */
export function useModalDialog(focusFirst: readonly string[]) {
  const box = useRef<HTMLDialogElement>(null);
  const preference = useRef(focusFirst);
  useLayoutEffect(() => {
    const dialog = box.current;
    if (dialog === null) return;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    if (typeof dialog.showModal === 'function' && !dialog.open) dialog.showModal();
    else dialog.setAttribute('open', '');
    for (const selector of preference.current) {
      const target = dialog.querySelector<HTMLElement>(selector);
      if (target !== null) {
        target.focus();
        break;
      }
    }
    return () => {
      if (typeof dialog.close === 'function' && dialog.open) dialog.close();
      previous?.focus();
    };
  }, []);
  return box;
}
