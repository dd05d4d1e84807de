import { applyTheme } from './applyTheme';
import type { ThemeId } from './catalogue';
import { resetThemeState } from './testing';

afterEach(resetThemeState);

describe('applying a theme', () => {
  it.each<[ThemeId, 'light' | 'dark']>([
    ['pearl-glass', 'light'],
    ['sapphire-glass', 'light'],
    ['rose-quartz', 'light'],
    ['ocean-mist', 'light'],
    ['golden-hour', 'light'],
    ['iron-man', 'dark'],
    ['sage-comfort', 'light'],
    ['monokai', 'dark'],
    ['vscode-dark', 'dark'],
  ])('marks the document with %s in %s mode', (id, mode) => {
    applyTheme(id);
    expect(document.documentElement).toHaveAttribute('data-theme', id);
    expect(document.documentElement).toHaveAttribute('data-theme-mode', mode);
  });

  it('replaces the marks of the previous theme', () => {
    applyTheme('monokai');
    applyTheme('ocean-mist');
    expect(document.documentElement).toHaveAttribute('data-theme', 'ocean-mist');
    expect(document.documentElement).toHaveAttribute('data-theme-mode', 'light');
  });
});
