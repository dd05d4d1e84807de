import { THEMES } from './catalogue';
import { onStoredThemeChange, readStoredTheme, writeStoredTheme } from './storedTheme';
import { resetThemeState } from './testing';

const KEY = 'zelvo-v3-theme-v2';

afterEach(() => {
  vi.restoreAllMocks();
  resetThemeState();
});

describe('the stored theme choice', () => {
  it.each<[string, string, string]>([
    ...THEMES.map(({ id }): [string, string, string] => [`the catalogue id ${id}`, id, id]),
    ['an unknown id', 'solarized', 'sapphire-glass'],
    ['an empty value', '', 'sapphire-glass'],
    ['an id with stray whitespace', ' monokai ', 'sapphire-glass'],
    ['an id in the wrong case', 'Monokai', 'sapphire-glass'],
    ['a JSON-quoted id', '"monokai"', 'sapphire-glass'],
    ['the text "null"', 'null', 'sapphire-glass'],
    ['an inherited object key', 'constructor', 'sapphire-glass'],
  ])('reads %s as %j', (_case, stored, expected) => {
    localStorage.setItem(KEY, stored);
    expect(readStoredTheme()).toBe(expected);
  });

  it('reads as sapphire-glass when nothing is stored', () => {
    expect(readStoredTheme()).toBe('sapphire-glass');
  });

  it('reads as sapphire-glass when storage refuses access', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError');
    });
    expect(readStoredTheme()).toBe('sapphire-glass');
  });

  it('writes the id under the shared key, where the next read finds it', () => {
    writeStoredTheme('golden-hour');
    expect(localStorage.getItem(KEY)).toBe('golden-hour');
    expect(readStoredTheme()).toBe('golden-hour');
  });

  it('swallows a write that storage refuses', () => {
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('full', 'QuotaExceededError');
    });
    expect(() => writeStoredTheme('monokai')).not.toThrow();
  });
});

describe('changes made in another window', () => {
  it.each([
    ['the theme key changes', KEY, 1],
    ['the whole storage is cleared', null, 1],
    ['another key changes', 'zelvo_token', 0],
  ])('notify when %s', (_case, key, calls) => {
    const onChange = vi.fn();
    const stop = onStoredThemeChange(onChange);
    window.dispatchEvent(new StorageEvent('storage', { key }));
    stop();
    window.dispatchEvent(new StorageEvent('storage', { key }));
    expect(onChange).toHaveBeenCalledTimes(calls);
  });
});
