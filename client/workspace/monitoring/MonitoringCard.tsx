import { useEffect, useId, useState } from 'react';
import { environment } from '../../core/env/environment';
import { relativeTime } from './activitySample';
import { EyeIcon } from './EyeIcon';
import { clearLog, readLog, readStatus, type LogEntry, type MonitorStatus } from './monitorStore';
import styles from './Monitoring.module.css';

export const CARD_REFRESH_MS = 5000;

const rowTime = (iso: string) => new Date(iso).toLocaleString(undefined, { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' });

function readState(): { status: MonitorStatus; log: LogEntry[]; at: number } {
  return { status: readStatus(), log: readLog(), at: Date.now() };
}

/** What monitoring has collected on this device, from the local records only. */
export function MonitoringCard({ desktop = environment.isDesktop }: { desktop?: boolean }) {
  const titleId = useId();
  const [{ status, log, at }, setState] = useState(readState);

  useEffect(() => {
    if (!desktop) return;
    const timer = setInterval(() => setState(readState()), CARD_REFRESH_MS);
    return () => clearInterval(timer);
  }, [desktop]);

  if (!desktop || (!status.enabled && log.length === 0)) return null;

  const clear = () => {
    clearLog();
    setState(readState());
  };

  return (
    <section className={styles.card} aria-labelledby={titleId}>
      <div className={styles.cardHead}>
        <EyeIcon size={18} />
        <h2 id={titleId} className={styles.cardTitle}>
          Monitoring
        </h2>
        <span className={status.enabled ? styles.badgeOn : styles.badgeOff}>{status.enabled ? 'Active' : 'Off'}</span>
      </div>
      <p className={styles.cardText}>
        {status.enabled
          ? `Your organization is monitoring activity on this company device: the app you’re using, its window title, and whether you’re active or idle. Never your screen, screenshots, keystrokes or clipboard. Last reading ${relativeTime(status.lastSampleAt, at)}; last upload ${relativeTime(status.lastUploadAt, at)}.`
          : 'This device isn’t being monitored. If your organization turns it on, you’ll see a notice and a “Monitored by Zelvo” indicator at the top of your screen.'}
      </p>
      {log.length > 0 && (
        <>
          <div className={styles.logHead}>
            <h3 className={styles.logTitle}>Collected on this device</h3>
            <button type="button" className={styles.secondary} onClick={clear}>
              Clear local log
            </button>
          </div>
          <ul className={styles.log} aria-label="Collected on this device">
            {log.map((entry, index) => (
              <li key={`${entry.at}-${index}`} className={styles.logRow}>
                <span className={styles.logTime}>{rowTime(entry.at)}</span>
                <span className={styles.logApp} title={entry.activeApp ?? 'Unknown app'}>
                  {entry.activeApp ?? 'Unknown app'}
                </span>
                <span className={entry.active ? styles.active : styles.idle}>{entry.active ? 'active' : 'idle'}</span>
              </li>
            ))}
          </ul>
        </>
      )}
    </section>
  );
}
