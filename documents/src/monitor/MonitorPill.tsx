import styles from './MonitorPill.module.css';

/** The on-screen notice that activity monitoring is on. */
export function MonitorPill() {
  return (
    <div className={styles.stage}>
      <div className={styles.pill}>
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
