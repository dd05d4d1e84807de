import { environment } from '../env/environment';

// Whether the user can see the panel. In the desktop host that is while the
// panel window is open (only the desktop panel view changes it); in a browser
// tab or the mobile shell the client is always in view.

let visible = !environment.isDesktop;
const becameVisible = new Set<() => void>();

export function isPanelVisible(): boolean {
  return visible;
}

export function setPanelVisible(value: boolean): void {
  const rising = value && !visible;
  visible = value;
  if (!rising) return;
  for (const listener of [...becameVisible]) {
    try {
      listener();
    } catch (error) {
      console.error(error);
    }
  }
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
