import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { THEMES, type ThemeId } from './catalogue';
import { Logo } from './Logo';
import { ThemeProvider, useTheme } from './ThemeProvider';
import { ThemeSwatches } from './ThemeSwatches';
import { clearStorageInAnotherWindow, resetThemeState, storeThemeInAnotherWindow } from './testing';

const KEY = 'zelvo-v3-theme-v2';

function CurrentTheme() {
  return <output aria-label="current theme">{useTheme().theme}</output>;
}

function renderThemed() {
  return render(
    <ThemeProvider>
      <CurrentTheme />
      <Logo />
      <ThemeSwatches />
    </ThemeProvider>,
  );
}

const root = document.documentElement;
const currentTheme = () => screen.getByRole('status', { name: 'current theme' });
const logoSrc = () => screen.getByRole('img', { name: 'Zelvo' }).getAttribute('src');

afterEach(resetThemeState);

describe('ThemeProvider', () => {
  it.each<[string, string | null, ThemeId, string]>([
    ['nothing is stored', null, 'sapphire-glass', 'light'],
    ['monokai is stored', 'monokai', 'monokai', 'dark'],
    ['a stale id is stored', 'midnight', 'sapphire-glass', 'light'],
  ])('starts from the stored choice when %s, and applies it at once', (_case, stored, theme, mode) => {
    if (stored !== null) localStorage.setItem(KEY, stored);
    renderThemed();
    expect(currentTheme()).toHaveTextContent(theme);
    expect(root).toHaveAttribute('data-theme', theme);
    expect(root).toHaveAttribute('data-theme-mode', mode);
  });

  it('stores and applies a theme chosen with setTheme', async () => {
    renderThemed();
    await userEvent.click(screen.getByRole('button', { name: 'VS Code Dark' }));

    expect(localStorage.getItem(KEY)).toBe('vscode-dark');
    expect(currentTheme()).toHaveTextContent('vscode-dark');
    expect(root).toHaveAttribute('data-theme', 'vscode-dark');
    expect(root).toHaveAttribute('data-theme-mode', 'dark');
  });

  it('follows a theme chosen in another window', () => {
    renderThemed();
    storeThemeInAnotherWindow('rose-quartz');
    expect(currentTheme()).toHaveTextContent('rose-quartz');
    expect(root).toHaveAttribute('data-theme', 'rose-quartz');
  });

  it.each([
    ['an unknown id', () => storeThemeInAnotherWindow('solarized')],
    ['a cleared storage (signed out)', clearStorageInAnotherWindow],
  ])('falls back to sapphire-glass when another window leaves %s', (_case, change) => {
    localStorage.setItem(KEY, 'iron-man');
    renderThemed();
    change();
    expect(currentTheme()).toHaveTextContent('sapphire-glass');
    expect(root).toHaveAttribute('data-theme-mode', 'light');
  });
});

describe('Logo', () => {
  it.each<[ThemeId, string]>([
    ['sapphire-glass', '/logo.png'],
    ['golden-hour', '/logo.png'],
    ['iron-man', '/logo-light.png'],
    ['monokai', '/logo-light.png'],
    ['vscode-dark', '/logo-light.png'],
  ])('shows, in %s, %s', (id, src) => {
    localStorage.setItem(KEY, id);
    renderThemed();
    expect(logoSrc()).toBe(src);
  });

  it('switches artwork when the theme turns dark', async () => {
    renderThemed();
    await userEvent.click(screen.getByRole('button', { name: 'Monokai' }));
    expect(logoSrc()).toBe('/logo-light.png');
  });
});

describe('ThemeSwatches', () => {
  const swatches = () => within(screen.getByRole('group', { name: 'Theme' })).getAllByRole('button');

  it('offers every theme in catalogue order with its label as tooltip', () => {
    renderThemed();
    expect(swatches().map((swatch) => [swatch.getAttribute('aria-label'), swatch.title])).toEqual(
      THEMES.map(({ label }) => [label, label]),
    );
  });

  it.each([
    ['VS Code Dark', '#094771'],
    ['Monokai', '#a6e22e'],
    ['Pearl Glass', '#8b5cf6'],
  ])('fills the %s swatch with %s', (name, colour) => {
    renderThemed();
    expect(screen.getByRole('button', { name })).toHaveStyle({ backgroundColor: colour });
  });

  it('marks only the current theme, and moves the mark with the choice', async () => {
    renderThemed();
    const pressed = () => swatches().filter((swatch) => swatch.getAttribute('aria-pressed') === 'true');
    expect(pressed().map((swatch) => swatch.title)).toEqual(['Sapphire Glass']);

    await userEvent.click(screen.getByRole('button', { name: 'Ocean Mist' }));
    expect(pressed().map((swatch) => swatch.title)).toEqual(['Ocean Mist']);
  });
});
