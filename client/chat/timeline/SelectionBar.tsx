import { useEffect, useRef } from 'react';
import type { Selection } from './useSelection';
import styles from './Timeline.module.css';

export function SelectionBar({ selection, onDelete }: { selection: Selection; onDelete: () => void }) {
  const all = useRef<HTMLInputElement>(null);
  const count = selection.picked.size;
  const mixed = count > 0 && !selection.allPicked;
  useEffect(() => {
    if (all.current !== null) all.current.indeterminate = mixed;
  }, [mixed]);
  return (
    <div className={styles.selectionBar} role="region" aria-label="Selected messages">
      <label className={styles.selectAll}>
        <input ref={all} type="checkbox" checked={selection.allPicked} aria-checked={mixed ? 'mixed' : selection.allPicked} onChange={selection.toggleAll} />
        Select all
      </label>
      <span className={styles.count}>{count} selected</span>
      <button type="button" className={styles.danger} disabled={count === 0} onClick={onDelete}>
        Delete
      </button>
      <button type="button" className={styles.plain} onClick={selection.stop}>
        Cancel
      </button>
    </div>
  );
}
