import { useId } from 'react';
import { useModalDialog } from '../../core/dialogs';
import { EyeIcon } from './EyeIcon';
import styles from './Monitoring.module.css';

/** The notice shown when monitoring starts on a device not yet acknowledged; only "I understand" closes it. */
export function MonitoringNotice({ onAcknowledge }: { onAcknowledge: () => void }) {
  const titleId = useId();
  const box = useModalDialog(['[data-acknowledge]']);

  return (
    <dialog
      ref={box}
      className={styles.notice}
      aria-modal="true"
      aria-labelledby={titleId}
      // Escape must not dismiss it: the user has to have read it.
      onCancel={(event) => event.preventDefault()}
    >
      <div className={styles.noticeCard}>
        <div className={styles.noticeHead}>
          <span className={styles.symbol}>
            <EyeIcon size={20} />
          </span>
          <h2 id={titleId} className={styles.noticeTitle}>
            This device is monitored
          </h2>
        </div>
        <p className={styles.noticeText}>
          Your organization monitors activity on this company device through Zelvo Chat. While a “Monitored by Zelvo” indicator is shown at the top of your
          screen, the app records:
        </p>
        <ul className={styles.noticeList}>
          <li>the app you’re using and its window title</li>
          <li>whether you’re active or idle</li>
        </ul>
        <p className={styles.noticeText}>
          <strong>It never captures your screen, screenshots, keystrokes, or clipboard. You can review exactly what was collected in Settings → Monitoring.</strong>
        </p>
        <div className={styles.noticeButtons}>
          <button data-acknowledge type="button" className={styles.primary} onClick={onAcknowledge}>
            I understand
          </button>
        </div>
      </div>
    </dialog>
  );
}
