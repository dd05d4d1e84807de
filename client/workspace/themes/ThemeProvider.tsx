import { createContext, useCallback, useContext, useEffect, useLayoutEffect, useMemo, useState, type ReactNode } from 'react';
import { isThemeId, type ThemeId } from './catalogue';
import { applyTheme } from './applyTheme';
import { onStoredThemeChange, readStoredTheme, writeStoredTheme } from './storedTheme';
import './palettes.css';

export interface ThemeContextValue {
  /** The current theme id. */
  readonly theme: ThemeId;
  /** Makes `id` current, stores it for every window of the device and applies it. */
  readonly setTheme: (id: ThemeId) => void;
}

const ThemeContext = createContext<ThemeContextValue | null>(null);

/**
 * The outermost provider of the client: starts from the stored choice, keeps
 * the document marked with the current theme, and follows choices made in the
 * application's other windows.
 */
export function ThemeProvider({ children }: { children?: ReactNode }) {
  const [theme, setCurrent] = useState<ThemeId>(readStoredTheme);

  // Layout effect so the first paint already carries the theme.
  useLayoutEffect(() => applyTheme(theme), [theme]);

  useEffect(() => onStoredThemeChange(() => setCurrent(readStoredTheme())), []);

  const setTheme = useCallback((id: ThemeId) => {
    // Ids arrive from pickers built on the catalogue; anything else is a bug
    // upstream and must not end up in storage for every window to read.
    if (!isThemeId(id)) return;
    writeStoredTheme(id);
    setCurrent(id);
  }, []);

  const value = useMemo(() => ({ theme, setTheme }), [theme, setTheme]);
  return <ThemeContext.Provider value={value}>{children}</ThemeContext.Provider>;
}

export function useTheme(): ThemeContextValue {
  const value = useContext(ThemeContext);
  if (value === null) throw new Error('useTheme must be used inside <ThemeProvider>');
  return value;
}
