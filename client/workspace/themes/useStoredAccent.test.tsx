import { fireEvent, renderHook } from '@testing-library/react';
import { clearStorageInAnotherWindow, resetThemeState, storeThemeInAnotherWindow } from './testing';
import { useStoredAccent } from './useStoredAccent';

const KEY = 'zelvo-v3-theme-v2';

afterEach(resetThemeState);

describe('the accent of the stored theme', () => {
  it.each([
    ['nothing is stored', null, '#3b82f6'],
    ['monokai is stored', 'monokai', '#a6e22e'],
    ['vscode-dark is stored (its dot, not its swatch)', 'vscode-dark', '#0078d4'],
    ['an unknown id is stored', 'neon', '#3b82f6'],
  ])('is, when %s, %s', (_case, stored, accent) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    const { result } = renderHook(useStoredAccent);
    expect(result.current).toBe(accent);
  });

  it('follows a theme chosen in another window', () => {
    const { result } = renderHook(useStoredAccent);
    storeThemeInAnotherWindow('vscode-dark');
    expect(result.current).toBe('#0078d4');
  });

  it('returns to the default accent when another window clears the storage', () => {
    localStorage.setItem(KEY, 'rose-quartz');
    const { result } = renderHook(useStoredAccent);
    clearStorageInAnotherWindow();
    expect(result.current).toBe('#3b82f6');
  });

  it('reads the storage again when the window becomes visible', () => {
    const { result } = renderHook(useStoredAccent);
    // A change this window was not told about, e.g. made while it was hidden.
    localStorage.setItem(KEY, 'golden-hour');
    fireEvent(document, new Event('visibilitychange'));
    expect(result.current).toBe('#d97706');
  });
});
