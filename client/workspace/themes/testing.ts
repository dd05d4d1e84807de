import { fireEvent } from '@testing-library/react';
import { THEME_STORAGE_KEY } from './catalogue';

// Test helpers: what another window of the application does to the shared
// storage, as this window sees it (the value changes, then a storage event).

export function storeThemeInAnotherWindow(value: string): void {
  const oldValue = localStorage.getItem(THEME_STORAGE_KEY);
  localStorage.setItem(THEME_STORAGE_KEY, value);
  fireEvent(window, new StorageEvent('storage', { key: THEME_STORAGE_KEY, oldValue, newValue: value, storageArea: localStorage }));
}

/** Signing out in another window clears the whole storage. */
export function clearStorageInAnotherWindow(): void {
  localStorage.clear();
  fireEvent(window, new StorageEvent('storage', { key: null, storageArea: localStorage }));
}

export function resetThemeState(): void {
  localStorage.clear();
  document.documentElement.removeAttribute('data-theme');
  document.documentElement.removeAttribute('data-theme-mode');
}
