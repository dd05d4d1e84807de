import { useSyncExternalStore } from 'react';
import type { Environment } from '../env/environment';

// Compact layout: always in the desktop panel, elsewhere while the window is
// at most 768 px wide. The root element carries `layout-compact` for the
// style sheets; views that arrange themselves differently read the hook.

export const COMPACT_QUERY = '(max-width: 768px)';
export const COMPACT_CLASS = 'layout-compact';

let compact = false;
const listeners = new Set<() => void>();

function apply(next: boolean): void {
  document.documentElement.classList.toggle(COMPACT_CLASS, next);
  if (next === compact) return;
  compact = next;
  for (const listener of [...listeners]) listener();
}

/** Decides the layout now and, outside the desktop panel, follows the window's width for the life of the page. */
export function startLayoutMode(env: Pick<Environment, 'isDesktop'>, matchMedia: ((query: string) => MediaQueryList) | undefined = window.matchMedia?.bind(window)): void {
  if (env.isDesktop || matchMedia === undefined) {
    apply(env.isDesktop);
    return;
  }
  const query = matchMedia(COMPACT_QUERY);
  apply(query.matches);
  query.addEventListener('change', (event) => apply(event.matches));
}

const isCompact = () => compact;

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}

export function useCompactLayout(): boolean {
  return useSyncExternalStore(subscribe, isCompact, isCompact);
}
