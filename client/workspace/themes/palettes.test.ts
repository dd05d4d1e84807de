import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { THEMES } from './catalogue';

// The palette style sheet read as data: theme id → property → value.
function readPalettes(source: string): Map<string, Map<string, string>> {
  const palettes = new Map<string, Map<string, string>>();
  for (const [, id = '', body = ''] of source.matchAll(/\[data-theme='([^']+)'\]\s*\{([^}]*)\}/g)) {
    const properties = new Map<string, string>();
    for (const [, name = '', value = ''] of body.matchAll(/([\w-]+)\s*:\s*([^;]+);/g)) properties.set(name, value.trim());
    palettes.set(id, properties);
  }
  return palettes;
}

const palettes = readPalettes(readFileSync(join(import.meta.dirname, 'palettes.css'), 'utf8'));
const property = (id: string, name: string) => palettes.get(id)?.get(name);

describe('theme palettes', () => {
  it('has one palette per catalogue theme and no others', () => {
    expect([...palettes.keys()]).toEqual(THEMES.map((theme) => theme.id));
  });

  it('defines the same colours in every theme, so none falls back to another theme', () => {
    const names = (id: string) => [...(palettes.get(id)?.keys() ?? [])].filter((name) => name.startsWith('--')).sort();
    const reference = names('sapphire-glass');
    for (const { id } of THEMES) expect({ id, names: names(id) }).toEqual({ id, names: reference });
  });

  it.each(THEMES.map((theme) => [theme.id, theme.dot]))('draws %s with its catalogue accent %s', (id, dot) => {
    expect(property(id, '--accent')).toBe(dot);
  });

  it.each(THEMES.map((theme) => [theme.id]))('fills the %s page with a 135° gradient through its three background colours', (id) => {
    expect(property(id, '--page-bg')).toBe(
      'linear-gradient(135deg, var(--page-bg-start) 0%, var(--page-bg-middle) 50%, var(--page-bg-end) 100%)',
    );
  });

  it.each([
    ['sapphire-glass', '--red', '#ef4444'],
    ['sapphire-glass', '--green', '#22c55e'],
    ['iron-man', '--red', '#f44'],
    ['iron-man', '--green', '#00e87a'],
    ['monokai', '--red', '#f92672'],
    ['monokai', '--green', '#a6e22e'],
    ['vscode-dark', '--red', '#f85149'],
    ['vscode-dark', '--green', '#2ea043'],
    ['iron-man', '--on-accent', '#fff'],
    ['monokai', '--on-accent', '#272822'],
    ['monokai', '--accent-text', '#a6e22e'],
    ['vscode-dark', '--accent-text', '#4daafc'],
    ['golden-hour', '--destructive', '#dc2626'],
    ['monokai', '--destructive', '#c4114f'],
    ['vscode-dark', '--destructive', '#c72e2e'],
    ['pearl-glass', '--hairline', '#00000012'],
    ['iron-man', '--hairline', '#00c8ff1f'],
    ['monokai', '--hairline', '#75715e52'],
    ['vscode-dark', '--hairline', '#2b2b2b'],
  ])('gives %s %s = %s', (id, name, value) => {
    expect(property(id, name)).toBe(value);
  });

  it('asks for dark form controls in monokai and vscode-dark only', () => {
    const dark = THEMES.filter(({ id }) => property(id, 'color-scheme') === 'dark').map(({ id }) => id);
    expect(dark).toEqual(['monokai', 'vscode-dark']);
  });
});
