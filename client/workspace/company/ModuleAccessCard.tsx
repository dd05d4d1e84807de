import { useEffect, useRef, useState } from 'react';
import { errorText } from '../../chat/ui/errorText';
import { company } from '../../core/transport/catalogue';
import { InlineSpinner } from '../../core/ui/Spinner';
import {
  columnState,
  groupModules,
  moduleLabel,
  pendingChanges,
  roleLabel,
  withCell,
  withColumnToggled,
  type AccessTable,
  type ModuleAccess,
} from './access';
import { Card } from './Card';
import styles from './UsersRolesPage.module.css';

function ColumnCheckbox({ record, table, role, disabled, onToggle }: {
  record: ModuleAccess;
  table: AccessTable;
  role: string;
  disabled: boolean;
  onToggle: () => void;
}) {
  const ref = useRef<HTMLInputElement>(null);
  const state = columnState(record, table, role);
  useEffect(() => {
    if (ref.current) ref.current.indeterminate = state === 'some';
  }, [state]);
  return (
    <input
      ref={ref}
      type="checkbox"
      aria-label={`All modules for ${roleLabel(role)}`}
      checked={state === 'all'}
      disabled={disabled}
      onChange={onToggle}
    />
  );
}

interface Loaded {
  readonly record: ModuleAccess;
  readonly saved: AccessTable;
  readonly working: AccessTable;
}

/** Which modules each role may open: edited as a working copy, saved as the cells that changed. */
export function ModuleAccessCard() {
  const [loaded, setLoaded] = useState<Loaded | null>(null);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);

  useEffect(() => {
    let live = true;
    company
      .moduleAccess<ModuleAccess>()
      .then((record) => {
        if (live) setLoaded({ record, saved: record.access, working: record.access });
      })
      .catch((failure: unknown) => {
        if (live) setError(errorText(failure, 'Failed to load module access.'));
      })
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, []);

  const changes = loaded ? pendingChanges(loaded.record, loaded.saved, loaded.working) : [];

  const edit = (next: (current: Loaded) => AccessTable) => {
    setLoaded((current) => (current === null ? current : { ...current, working: next(current) }));
    setSaved(false);
  };

  const save = async () => {
    if (loaded === null || changes.length === 0) return;
    setSaving(true);
    setError(null);
    try {
      const record = await company.setModuleAccess<ModuleAccess>({ access: changes });
      setLoaded({ record, saved: record.access, working: record.access });
      setSaved(true);
    } catch (failure) {
      setError(errorText(failure, 'Failed to save module access.'));
    } finally {
      setSaving(false);
    }
  };

  const discard = () => {
    setLoaded((current) => (current === null ? current : { ...current, working: current.saved }));
    setError(null);
  };

  const body = () => {
    if (loading) return <InlineSpinner size={20} label="Loading module access" />;
    if (loaded === null) return null;
    const { record, working } = loaded;
    if (record.modules.length === 0) return <p className={styles.text}>Your company has no modules yet.</p>;
    return (
      <div className={styles.matrixScroll}>
        <table className={styles.matrix}>
          <thead>
            <tr>
              <th scope="col">Module</th>
              {record.roles.map((role) => (
                <th key={role} scope="col">
                  <span className={styles.roleHead}>{roleLabel(role)}</span>
                  <ColumnCheckbox
                    record={record}
                    table={working}
                    role={role}
                    disabled={saving}
                    onToggle={() => edit((current) => withColumnToggled(current.record, current.working, role))}
                  />
                </th>
              ))}
            </tr>
          </thead>
          {groupModules(record.modules).map((group) => (
            <tbody key={group.name}>
              <tr className={styles.groupRow}>
                <th scope="rowgroup" colSpan={record.roles.length + 1}>
                  {group.name}
                </th>
              </tr>
              {group.modules.map((module) => (
                <tr key={module}>
                  <th scope="row">{moduleLabel(module)}</th>
                  {record.roles.map((role) => (
                    <td key={role}>
                      <input
                        type="checkbox"
                        aria-label={`${roleLabel(role)} can use ${moduleLabel(module)}`}
                        checked={(working[role] ?? []).includes(module)}
                        disabled={saving}
                        onChange={(event) => {
                          const allowed = event.currentTarget.checked;
                          edit((current) => withCell(current.record, current.working, role, module, allowed));
                        }}
                      />
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          ))}
        </table>
      </div>
    );
  };

  const showFooter = loaded !== null && loaded.record.modules.length > 0;
  return (
    <Card title="Module access">
      <p className={styles.text}>Choose which modules each role can open. Company Admins and Super Admins always have every module.</p>
      {body()}
      {!showFooter && error !== null && (
        <p className={styles.error} role="alert">
          {error}
        </p>
      )}
      {showFooter && (
        <div className={styles.footer}>
          <div className={styles.footerStatus} aria-live="polite">
            {error !== null && (
              <span className={styles.error} role="alert">
                {error}
              </span>
            )}
            {saved && changes.length === 0 && <span className={styles.success}>Access saved.</span>}
            {changes.length > 0 && (
              <span className={styles.muted}>
                {changes.length} unsaved change{changes.length > 1 ? 's' : ''}
              </span>
            )}
          </div>
          <button type="button" className={styles.secondary} disabled={changes.length === 0 || saving} onClick={discard}>
            Discard
          </button>
          <button type="button" className={styles.primary} disabled={changes.length === 0 || saving} onClick={() => void save()}>
            {saving && <InlineSpinner size={14} label="Saving" />} Save access
          </button>
        </div>
      )}
    </Card>
  );
}
