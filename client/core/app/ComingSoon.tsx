import styles from './ComingSoon.module.css';

/** Stands in for a page that this version of the client does not have yet. */
export function ComingSoon({ title }: { title: string }) {
  return (
    <section className={styles.page} aria-labelledby="coming-soon-title">
      <h1 id="coming-soon-title" className={styles.title}>
        {title}
      </h1>
      <p className={styles.text}>This page isn’t part of this version of Zelvo Chat yet.</p>
    </section>
  );
}
