import styles from './Spinner.module.css';

/** The page-sized wait: a small ring turning in the middle of the page. */
export function PageSpinner() {
  return (
    <div className={styles.page}>
      <span role="status" aria-label="Loading" className={styles.ring} />
    </div>
  );
}

/** A small turning ring inside a button or a line of text. */
export function InlineSpinner({ size = 14, label }: { size?: number; label?: string }) {
  return (
    <span
      className={styles.inline}
      style={{ width: size, height: size }}
      role={label ? 'status' : undefined}
      aria-label={label}
      aria-hidden={label ? undefined : true}
    />
  );
}
