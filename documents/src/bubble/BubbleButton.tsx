import type { CSSProperties } from 'react';
import { useStoredAccent } from '../../../client/workspace/themes/useStoredAccent';
import styles from './BubbleButton.module.css';

/** The round chat button of the bubble window, in the stored theme's accent. */
export function BubbleButton() {
  const accent = useStoredAccent();
  // Catalogue accents are #rrggbb, so a two-digit alpha suffix makes the glow.
  const colours = { '--bubble-accent': accent, '--bubble-glow': `${accent}73` } as CSSProperties;
  return (
    <div className={styles.stage}>
      <button type="button" className={styles.bubble} style={colours} aria-label="Open chat">
        <svg viewBox="0 0 24 24" width="28" height="28" aria-hidden="true" focusable="false">
          <path
            d="M7.5 5h9A3.5 3.5 0 0 1 20 8.5v5a3.5 3.5 0 0 1-3.5 3.5H11l-4.2 3v-3h.7A3.5 3.5 0 0 1 4 13.5v-5A3.5 3.5 0 0 1 7.5 5Z"
            fill="none"
            stroke="currentColor"
            strokeWidth="2.2"
            strokeLinejoin="round"
          />
        </svg>
      </button>
    </div>
  );
}
