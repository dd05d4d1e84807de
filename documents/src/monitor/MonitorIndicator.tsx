import { useEffect, useRef, useState } from 'react';
import { useDesktopEvent } from '../../../client/core/desktop/useDesktopEvent';
import styles from './MonitorIndicator.module.css';

// The on-screen notice that activity monitoring is on. It flashes red for a
// moment whenever a reading is taken.

export const FLASH_MS = 700;

export function MonitorIndicator() {
  const [flashing, setFlashing] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout>>();

  useDesktopEvent('monitor:flash', () => {
    clearTimeout(timer.current);
    setFlashing(true);
    timer.current = setTimeout(() => setFlashing(false), FLASH_MS);
  });
  useEffect(() => () => clearTimeout(timer.current), []);

  return (
    <div className={styles.stage}>
      <div className={`${styles.pill} ${flashing ? styles.flashing : ''}`} role="status" aria-label="Monitored by Zelvo">
        <span className={styles.dot} aria-hidden="true" />
        <svg viewBox="0 0 24 24" width="13" height="13" aria-hidden="true" focusable="false">
          <path
            d="M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12Z"
            fill="none"
            stroke="currentColor"
            strokeWidth="2"
            strokeLinejoin="round"
          />
          <circle cx="12" cy="12" r="3" fill="currentColor" />
        </svg>
        <span>Monitored by Zelvo</span>
      </div>
    </div>
  );
}
