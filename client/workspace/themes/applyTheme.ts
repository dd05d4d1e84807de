import { isDarkTheme, type ThemeId } from './catalogue';

/**
 * Marks the document with the theme and its mode; the palette style sheet
 * keys every colour off these two attributes.
 */
export function applyTheme(id: ThemeId, root: HTMLElement = document.documentElement): void {
  root.setAttribute('data-theme', id);
  root.setAttribute('data-theme-mode', isDarkTheme(id) ? 'dark' : 'light');
}
