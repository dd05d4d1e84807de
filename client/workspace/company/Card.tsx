import { useId, type ReactNode } from 'react';
import styles from './UsersRolesPage.module.css';

/** A titled region of the page; screen readers list it by its title. */
export function Card({ title, children }: { title: string; children: ReactNode }) {
  const titleId = useId();
  return (
    <section className={styles.card} aria-labelledby={titleId}>
      <h2 id={titleId} className={styles.cardTitle}>
        {title}
      </h2>
      {children}
    </section>
  );
}
