import { useSyncExternalStore } from 'react';
import { themeEntry } from './catalogue';
import { onStoredThemeChange, readStoredTheme } from './storedTheme';

// For windows that only show the theme's accent and never change the theme
// (the bubble): no provider, just the stored choice, re-read whenever another
// window changes it and whenever this window is shown again.

function subscribe(onChange: () => void): () => void {
  const stopStorage = onStoredThemeChange(onChange);
  document.addEventListener('visibilitychange', onChange);
  return () => {
    stopStorage();
    document.removeEventListener('visibilitychange', onChange);
  };
}

function storedAccent(): string {
  return themeEntry(readStoredTheme()).dot;
}

/** The accent (`dot`) colour of the stored theme. */
export function useStoredAccent(): string {
  return useSyncExternalStore(subscribe, storedAccent);
}
