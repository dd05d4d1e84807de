import { THEMES } from './catalogue';
import { useTheme } from './ThemeProvider';
import styles from './ThemeSwatches.module.css';

/**
 * One round swatch per theme, in catalogue order; the current theme's swatch
 * is pressed and choosing another makes it current.
 */
export function ThemeSwatches({ className }: { className?: string }) {
  const { theme, setTheme } = useTheme();
  return (
    <div role="group" aria-label="Theme" className={[styles.swatches, className].filter(Boolean).join(' ')}>
      {THEMES.map((entry) => (
        <button
          key={entry.id}
          type="button"
          className={styles.swatch}
          title={entry.label}
          aria-label={entry.label}
          aria-pressed={entry.id === theme}
          style={{ backgroundColor: entry.swatch ?? entry.dot }}
          onClick={() => setTheme(entry.id)}
        />
      ))}
    </div>
  );
}
