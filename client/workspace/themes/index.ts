// The provider brings the palette style sheet with it. Windows that only need
// the accent (the bubble) import useStoredAccent directly, not this index, so
// they stay free of the palettes and the provider.

export {
  DEFAULT_THEME,
  THEMES,
  THEME_STORAGE_KEY,
  isDarkTheme,
  isThemeId,
  themeEntry,
  type ThemeEntry,
  type ThemeId,
} from './catalogue';
export { onStoredThemeChange, readStoredTheme, writeStoredTheme } from './storedTheme';
export { applyTheme } from './applyTheme';
export { ThemeProvider, useTheme, type ThemeContextValue } from './ThemeProvider';
export { Logo } from './Logo';
export { ThemeSwatches } from './ThemeSwatches';
export { useStoredAccent } from './useStoredAccent';
