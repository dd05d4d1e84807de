import { Logo } from '../../../client/workspace/themes/Logo';
import { ThemeSwatches } from '../../../client/workspace/themes/ThemeSwatches';
import styles from './StartingUp.module.css';

/** What the panel shows until the client itself is mounted here. */
export function StartingUp() {
  return (
    <main className={styles.page}>
      <div className={styles.card}>
        <Logo width={64} height={64} />
        <p role="status" className={styles.status}>
          Zelvo Chat is starting up…
        </p>
        <ThemeSwatches />
      </div>
    </main>
  );
}
