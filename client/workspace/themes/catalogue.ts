/**
 * The colour themes a user can pick, in the order the pickers show them.
 * `dot` is the theme's accent; `swatch`, when present, is drawn in the
 * pickers instead of the accent; `dark` marks the dark themes.
 */
export interface ThemeEntry {
  readonly id: ThemeId;
  readonly label: string;
  readonly dot: string;
  readonly swatch?: string;
  readonly dark?: boolean;
}

export type ThemeId =
  | 'pearl-glass'
  | 'sapphire-glass'
  | 'rose-quartz'
  | 'ocean-mist'
  | 'golden-hour'
  | 'iron-man'
  | 'sage-comfort'
  | 'monokai'
  | 'vscode-dark';

export const THEMES: readonly ThemeEntry[] = [
  { id: 'pearl-glass', label: 'Pearl Glass', dot: '#8b5cf6' },
  { id: 'sapphire-glass', label: 'Sapphire Glass', dot: '#3b82f6' },
  { id: 'rose-quartz', label: 'Rose Quartz', dot: '#e11d48' },
  { id: 'ocean-mist', label: 'Ocean Mist', dot: '#0284c7' },
  { id: 'golden-hour', label: 'Golden Hour', dot: '#d97706' },
  { id: 'iron-man', label: 'Iron Man', dot: '#9b0000', dark: true },
  { id: 'sage-comfort', label: 'Sage Comfort', dot: '#6b8f71' },
  { id: 'monokai', label: 'Monokai', dot: '#a6e22e', dark: true },
  { id: 'vscode-dark', label: 'VS Code Dark', dot: '#0078d4', swatch: '#094771', dark: true },
];

export const DEFAULT_THEME: ThemeId = 'sapphire-glass';

/** Local-storage key of the device's theme choice, shared by every window. */
export const THEME_STORAGE_KEY = 'zelvo-v3-theme-v2';

const byId = new Map<string, ThemeEntry>(THEMES.map((entry) => [entry.id, entry]));

export function isThemeId(value: unknown): value is ThemeId {
  return typeof value === 'string' && byId.has(value);
}

export function themeEntry(id: ThemeId): ThemeEntry {
  // Every ThemeId has an entry; the fallback only guards against a cast.
  return byId.get(id) ?? (byId.get(DEFAULT_THEME) as ThemeEntry);
}

export function isDarkTheme(id: ThemeId): boolean {
  return themeEntry(id).dark === true;
}
