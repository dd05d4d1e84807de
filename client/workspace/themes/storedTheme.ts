import { DEFAULT_THEME, THEME_STORAGE_KEY, isThemeId, type ThemeId } from './catalogue';

// The theme choice belongs to the device: one value in local storage, read by
// every window. Storage can be unavailable (disabled, or a sandboxed frame), in
// which case the choice reads as the default and writes are dropped.

function localStore(): Storage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

/** The stored theme when it names a catalogue entry, otherwise the default. */
export function readStoredTheme(): ThemeId {
  let stored: string | null = null;
  try {
    stored = localStore()?.getItem(THEME_STORAGE_KEY) ?? null;
  } catch {
    stored = null;
  }
  return isThemeId(stored) ? stored : DEFAULT_THEME;
}

export function writeStoredTheme(id: ThemeId): void {
  try {
    localStore()?.setItem(THEME_STORAGE_KEY, id);
  } catch {
    // Quota or privacy mode: the theme still applies to this window.
  }
}

/**
 * Calls `onChange` when another window changes the stored choice, including
 * when it clears the whole storage (signing out). Storage events never fire in
 * the window that made the change. Returns the unsubscribe function.
 */
export function onStoredThemeChange(onChange: () => void): () => void {
  const listener = (event: StorageEvent) => {
    if (event.key === null || event.key === THEME_STORAGE_KEY) onChange();
  };
  window.addEventListener('storage', listener);
  return () => window.removeEventListener('storage', listener);
}
