import type { ReactNode } from 'react';
import styles from './MessageSearch.module.css';

/** The chat page under its search bar; the page alone when there is no bar (a server without search). */
export function SearchFrame({ bar, children }: { bar: ReactNode; children: ReactNode }) {
  if (bar === null || bar === false) return <>{children}</>;
  return (
    <div className={styles.frame}>
      {bar}
      <div className={styles.rest}>{children}</div>
    </div>
  );
}
