import styles from './Spinner.module.css';

/** The page-sized wait: a small ring turning in the middle of the page. */
export function PageSpinner() {
  return (
    <div className={styles.page}>
      <span role="status" aria-label="Loading" className={styles.ring} />
    </div>
  );
}
