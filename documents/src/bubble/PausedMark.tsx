import { useEffect, useRef, useState } from 'react';
import { desktopBridge } from '../../../client/core/desktop/desktopBridge';
import { useDesktopEvent } from '../../../client/core/desktop/useDesktopEvent';
import styles from './PausedMark.module.css';

// A small crossed-out bell at the bubble's lower left while notifications are
// paused from the host's menu; a screen reader hears when they come back.

const DAY_MS = 24 * 60 * 60 * 1000;

/** "Notifications paused until 10:30", with the day when it is not today. */
export function pausedText(until: number, now: number, locale?: string): string {
  const end = new Date(until);
  const time = end.toLocaleTimeString(locale, { hour: 'numeric', minute: '2-digit' });
  const startOfToday = new Date(now).setHours(0, 0, 0, 0);
  const startOfEnd = new Date(until).setHours(0, 0, 0, 0);
  if (startOfEnd === startOfToday) return `Notifications paused until ${time}`;
  if (startOfEnd - startOfToday <= DAY_MS + 60 * 60 * 1000) return `Notifications paused until tomorrow, ${time}`;
  return `Notifications paused until ${end.toLocaleDateString(locale, { weekday: 'long', day: 'numeric', month: 'long' })}, ${time}`;
}

/** The pause's end while notifications are paused, else null; the host says when it changes. */
export function usePausedUntil(): number | null {
  const [until, setUntil] = useState<number | null>(null);
  // An event heard before the first answer is newer than it.
  const told = useRef(false);
  useDesktopEvent('notifications:quiet', (quiet) => {
    told.current = true;
    setUntil(typeof quiet?.pausedUntil === 'number' ? quiet.pausedUntil : null);
  });
  useEffect(() => {
    let current = true;
    desktopBridge.notificationQuiet().then(
      (quiet) => {
        if (current && !told.current) setUntil(quiet.pausedUntil);
      },
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, []);
  return until;
}

export function PausedMark({ until }: { readonly until: number | null }) {
  return (
    <span role="status" className={styles.status}>
      {until !== null && (
        <>
          <span className={styles.mark} aria-hidden="true" data-testid="paused-mark">
            <BellOff />
          </span>
          <span className={styles.text}>{pausedText(until, Date.now())}</span>
        </>
      )}
    </span>
  );
}

function BellOff() {
  return (
    <svg viewBox="0 0 24 24" width="13" height="13" focusable="false">
      <path
        d="M6 16.5h12l-1.6-2V10a4.4 4.4 0 0 0-8.8 0v4.5L6 16.5ZM10.2 19a1.9 1.9 0 0 0 3.6 0"
        fill="none"
        stroke="currentColor"
        strokeWidth="2"
        strokeLinejoin="round"
        strokeLinecap="round"
      />
      <path d="M4.5 4.5l15 15" stroke="currentColor" strokeWidth="2.2" strokeLinecap="round" />
    </svg>
  );
}
