import type { Unreachable } from '../session/SessionProvider';
import styles from './ServerUnreachable.module.css';

const clock = (at: number) => new Date(at).toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit', second: '2-digit' });

/** In place of the spinner while the first load of the user cannot reach the server: when it tries again, and a way to try now. */
export function ServerUnreachable({ unreachable, onRetry }: { unreachable: Unreachable; onRetry: () => void }) {
  const { nextAttemptAt } = unreachable;
  return (
    <main className={styles.page}>
      <div className={styles.card}>
        <div role="alert">
          <h1 className={styles.title}>Can't reach the chat server — retrying…</h1>
        </div>
        <p className={styles.next}>
          {nextAttemptAt === null ? (
            'Trying now…'
          ) : (
            <>
              Next attempt at <time dateTime={new Date(nextAttemptAt).toISOString()}>{clock(nextAttemptAt)}</time>
            </>
          )}
        </p>
        <button type="button" className={styles.retry} disabled={nextAttemptAt === null} onClick={onRetry}>
          Retry now
        </button>
      </div>
    </main>
  );
}
