import { environment } from '../env/environment';

// Whether the user can see the panel. In the desktop host that is while the
// panel window is open (only the desktop panel view changes it); in a browser
// tab or the mobile shell the client is always in view.
//
// Whether what the page shows counts as seen (read marking) is stricter in a
// tab: the page must also be visible and focused, as a tab in the background
// or behind another window is not being read.

let visible = !environment.isDesktop;
const becameVisible = new Set<() => void>();
const viewChanged = new Set<() => void>();

function notify(listeners: Set<() => void>): void {
  for (const listener of [...listeners]) {
    try {
      listener();
    } catch (error) {
      console.error(error);
    }
  }
}

export function isPanelVisible(): boolean {
  return visible;
}

export function setPanelVisible(value: boolean): void {
  const rising = value && !visible;
  const changed = value !== visible;
  visible = value;
  if (changed) notify(viewChanged);
  if (rising) notify(becameVisible);
}

/**
 * Calls `listener` each time the panel goes from hidden to shown — an opening
 * by the host and a card shown at once after a page load alike. Returns the
 * unsubscribe function.
 */
export function onPanelBecameVisible(listener: () => void): () => void {
  becameVisible.add(listener);
  return () => becameVisible.delete(listener);
}

/** In the host: the panel shown. Elsewhere: the page visible and focused too. */
export function isInView(): boolean {
  if (!visible) return false;
  if (environment.isDesktop) return true;
  return document.visibilityState === 'visible' && document.hasFocus();
}

/**
 * Calls `listener` each time the page comes into view (see `isInView`): the
 * panel shown, or the tab made visible and focused again. Returns the
 * unsubscribe function.
 */
export function onCameIntoView(listener: () => void): () => void {
  let was = isInView();
  // The focus events say themselves whether the window has the focus: in a
  // blur handler `hasFocus()` can still answer true.
  const check = (focus?: boolean) => {
    const now = focus === false ? false : focus === true ? visible && (environment.isDesktop || document.visibilityState === 'visible') : isInView();
    const rising = now && !was;
    was = now;
    if (rising) listener();
  };
  const changed = () => check();
  const focused = () => check(true);
  const blurred = () => check(environment.isDesktop ? undefined : false);
  viewChanged.add(changed);
  window.addEventListener('focus', focused);
  window.addEventListener('blur', blurred);
  document.addEventListener('visibilitychange', changed);
  return () => {
    viewChanged.delete(changed);
    window.removeEventListener('focus', focused);
    window.removeEventListener('blur', blurred);
    document.removeEventListener('visibilitychange', changed);
  };
}
