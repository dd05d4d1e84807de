import { useEffect, useId, useRef, useState, type FormEvent } from 'react';
import { errorText } from '../../chat/ui/errorText';
import { useDialog } from '../../core/dialogs';
import { useSession } from '../../core/session/SessionProvider';
import { company, profile } from '../../core/transport/catalogue';
import { icon } from '../../core/ui/icons';
import { InlineSpinner, PageSpinner } from '../../core/ui/Spinner';
import { earliestRemovalDate, removalMoment, ROLE_KEYS, roleLabel, SUPER_ADMIN } from './access';
import { Card } from './Card';
import { ModuleAccessCard } from './ModuleAccessCard';
import styles from './UsersRolesPage.module.css';

const TrashIcon = icon(['M4 7h16', 'M10 11v6', 'M14 11v6', 'M6 7l1 13h10l1-13', 'M9 7V4h6v3']);
const ShieldIcon = icon(['M12 3l8 3v6c0 5-3.5 8-8 9-4.5-1-8-4-8-9V6Z']);
const ClockIcon = icon(['M12 21a9 9 0 1 0 0-18 9 9 0 0 0 0 18Z', 'M12 7v5l3 2']);

export interface CompanyMember {
  readonly id: string;
  readonly fullName: string;
  readonly email: string;
  readonly role: string;
  readonly createdAt: string;
  readonly scheduledRemovalAt: string | null;
}

export interface Invite {
  readonly id: string;
  readonly email: string;
  readonly role: string;
  readonly expiresAt: string;
  readonly expired: boolean;
}

interface RemoveResult {
  readonly removed: boolean;
  readonly member?: CompanyMember;
}

const TRAINEE_HINT =
  'By default trainees can only open Projects, and only the projects a Project Manager adds them to from the project\u2019s Members tab.';

const localDate = (iso: string) => new Date(iso).toLocaleDateString();
// A removal is scheduled for the start of a UTC day; shown as that day wherever the reader is.
const removalDate = (iso: string) =>
  new Date(iso).toLocaleDateString(undefined, { month: 'short', day: 'numeric', year: 'numeric', timeZone: 'UTC' });

function RoleSelect({ value, label, disabled, onChange }: { value: string; label: string; disabled?: boolean; onChange: (role: string) => void }) {
  return (
    <select className={styles.select} aria-label={label} value={value} disabled={disabled} onChange={(event) => onChange(event.currentTarget.value)}>
      {ROLE_KEYS.map((role) => (
        <option key={role} value={role}>
          {roleLabel(role)}
        </option>
      ))}
    </select>
  );
}

interface RemovalStripProps {
  readonly member: CompanyMember;
  readonly onDone: (result: RemoveResult) => void;
  readonly onClose: () => void;
  readonly onBusy: (busy: boolean) => void;
}

/** The question under a member's row: remove now, or on a day from tomorrow on. */
function RemovalStrip({ member, onDone, onClose, onBusy }: RemovalStripProps) {
  const [mode, setMode] = useState<'now' | 'scheduled'>('now');
  const [date, setDate] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [sending, setSending] = useState(false);
  const headingId = useId();
  const firstChoice = useRef<HTMLInputElement>(null);

  const strip = useRef<HTMLDivElement>(null);
  const closeOnEscape = useRef(onClose);
  closeOnEscape.current = sending ? () => undefined : onClose;

  useEffect(() => firstChoice.current?.focus(), []);
  // Escape anywhere inside the strip backs out, as it does from a dialog.
  useEffect(() => {
    const element = strip.current;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') closeOnEscape.current();
    };
    element?.addEventListener('keydown', onKey);
    return () => element?.removeEventListener('keydown', onKey);
  }, []);

  const confirm = async () => {
    setSending(true);
    onBusy(true);
    setError(null);
    try {
      const result = await company.removeMember<RemoveResult>(member.id, mode === 'now' ? {} : { scheduledFor: removalMoment(date) });
      onDone(result);
    } catch (failure) {
      setError(errorText(failure, 'Failed to remove team member.'));
    } finally {
      setSending(false);
      onBusy(false);
    }
  };

  return (
    <div ref={strip} className={styles.strip} role="group" aria-labelledby={headingId}>
      <h3 id={headingId} className={styles.stripTitle}>
        Remove {member.fullName} from your company?
      </h3>
      <p className={styles.text}>
        This revokes their access to every module immediately (or on the date you pick). Their past records (orders, activity, etc.) stay intact —
        this doesn’t delete their account or history.
      </p>
      <div className={styles.modes}>
        <label className={styles.mode}>
          <input ref={firstChoice} type="radio" name={`removal-${member.id}`} checked={mode === 'now'} onChange={() => setMode('now')} />
          Remove immediately
        </label>
        <label className={styles.mode}>
          <input type="radio" name={`removal-${member.id}`} checked={mode === 'scheduled'} onChange={() => setMode('scheduled')} />
          Schedule for
        </label>
        <input
          type="date"
          className={styles.dateInput}
          aria-label="Removal date"
          min={earliestRemovalDate(Date.now())}
          value={date}
          onFocus={() => setMode('scheduled')}
          onChange={(event) => {
            setDate(event.currentTarget.value);
            setMode('scheduled');
          }}
        />
      </div>
      {error !== null && (
        <p className={styles.error} role="alert">
          {error}
        </p>
      )}
      <div className={styles.actions}>
        <button type="button" className={styles.danger} disabled={sending || (mode === 'scheduled' && date === '')} onClick={() => void confirm()}>
          {sending && <InlineSpinner size={14} />}
          {mode === 'now' ? 'Remove Now' : 'Schedule Removal'}
        </button>
        <button type="button" className={styles.secondary} onClick={onClose}>
          Cancel
        </button>
      </div>
    </div>
  );
}

function InviteCard({ onInvited }: { onInvited: (invite: Invite) => void }) {
  const [email, setEmail] = useState('');
  const [role, setRole] = useState<string>('USER');
  const [sending, setSending] = useState(false);
  const [message, setMessage] = useState<{ text: string; ok: boolean } | null>(null);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const address = email.trim();
    if (address === '') return;
    setSending(true);
    setMessage(null);
    try {
      const invite = await company.invite<Invite>({ email: address, role });
      onInvited(invite);
      setEmail('');
      setMessage({ text: 'Invite sent.', ok: true });
    } catch (failure) {
      setMessage({ text: errorText(failure, 'Failed to send invite.'), ok: false });
    } finally {
      setSending(false);
    }
  };

  return (
    <Card title="Invite someone">
      <p className={styles.text}>They’ll get an email to set their name and password, joining your company with the role you pick here.</p>
      <form className={styles.inviteForm} onSubmit={(event) => void submit(event)}>
        <input
          type="email"
          required
          className={styles.input}
          aria-label="Email address"
          placeholder="name@company.com"
          value={email}
          onChange={(event) => setEmail(event.currentTarget.value)}
        />
        <RoleSelect value={role} label="Role for the invite" onChange={setRole} />
        <button type="submit" className={styles.primary} disabled={sending}>
          {sending && <InlineSpinner size={14} label="Sending" />} Send Invite
        </button>
      </form>
      {role === 'OJT_TRAINEE' && <p className={styles.text}>{TRAINEE_HINT}</p>}
      <div aria-live="polite">
        {message !== null && (
          <p className={message.ok ? styles.success : styles.error} role={message.ok ? 'status' : 'alert'}>
            {message.text}
          </p>
        )}
      </div>
    </Card>
  );
}

/** Company administration: members and their roles, removals, invitations and module access. */
export function UsersRolesPage() {
  const dialogs = useDialog();
  const myId = useSession().user?.id;
  const [loading, setLoading] = useState(true);
  const [members, setMembers] = useState<readonly CompanyMember[]>([]);
  const [invites, setInvites] = useState<readonly Invite[]>([]);
  const [companyName, setCompanyName] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [pendingRole, setPendingRole] = useState<string | null>(null);
  const [busy, setBusy] = useState<string | null>(null);
  const [removing, setRemoving] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    Promise.all([company.members<CompanyMember[]>(), company.invites<Invite[]>(), profile.me()])
      .then(([memberList, inviteList, me]) => {
        if (!live) return;
        setMembers(memberList);
        setInvites(inviteList);
        setCompanyName(me.companyName);
      })
      .catch((failure: unknown) => {
        if (live) setError(errorText(failure, 'Failed to load team.'));
      })
      .finally(() => {
        if (live) setLoading(false);
      });
    return () => {
      live = false;
    };
  }, []);

  const replace = (member: CompanyMember) => setMembers((list) => list.map((each) => (each.id === member.id ? member : each)));

  const changeRole = async (member: CompanyMember, role: string) => {
    setPendingRole(member.id);
    setError(null);
    try {
      replace(await company.setRole<CompanyMember>(member.id, { role }));
    } catch (failure) {
      setError(errorText(failure, 'Failed to update role.'));
    } finally {
      setPendingRole(null);
    }
  };

  const cancelRemoval = async (member: CompanyMember) => {
    setBusy(member.id);
    setError(null);
    try {
      replace(await company.cancelRemoval<CompanyMember>(member.id));
    } catch (failure) {
      setError(errorText(failure, 'Failed to cancel the scheduled removal.'));
    } finally {
      setBusy(null);
    }
  };

  const revoke = async (invite: Invite) => {
    const yes = await dialogs.confirm({
      title: 'Revoke this invite?',
      message: 'The link will stop working.',
      confirmLabel: 'Revoke',
      danger: true,
    });
    if (!yes) return;
    try {
      await company.cancelInvite(invite.id);
      setInvites((list) => list.filter((each) => each.id !== invite.id));
    } catch (failure) {
      setError(errorText(failure, 'Failed to revoke invite.'));
    }
  };

  const removed = (member: CompanyMember, result: RemoveResult) => {
    if (result.removed) setMembers((list) => list.filter((each) => each.id !== member.id));
    else if (result.member) replace(result.member);
    setRemoving(null);
  };

  if (loading) return <PageSpinner />;

  return (
    <div className={styles.page}>
      <header>
        <h1 className={styles.title}>Users &amp; Roles</h1>
        <p className={styles.subtitle}>
          {companyName !== '' && (
            <>
              <strong>{companyName}</strong> ·{' '}
            </>
          )}
          Company-wide — a role here applies across every module your company has.
        </p>
      </header>
      {error !== null && (
        <p className={styles.error} role="alert">
          {error}
        </p>
      )}
      <Card title="Team">
        <div className={styles.tableScroll}>
          <table className={styles.members}>
            <thead>
              <tr>
                <th scope="col">Name</th>
                <th scope="col">Email</th>
                <th scope="col">Role</th>
                <th scope="col">Joined</th>
                <th scope="col">
                  <span className={styles.visuallyHidden}>Actions</span>
                </th>
              </tr>
            </thead>
            <tbody>
              {members.flatMap((member) => {
                const superAdmin = member.role === SUPER_ADMIN;
                // The server refuses changes to one's own membership; the controls say so up front.
                const me = member.id === myId;
                const rowBusy = busy === member.id;
                const row = (
                  <tr key={member.id}>
                    <th scope="row" className={styles.name}>
                      {member.fullName}
                      {me && <span className={styles.muted}> (you)</span>}
                      {superAdmin && (
                        <span className={styles.shield} role="img" aria-label="Super admin" title="Super admin">
                          <ShieldIcon size={14} />
                        </span>
                      )}
                    </th>
                    <td className={styles.email}>{member.email}</td>
                    <td>
                      {superAdmin ? (
                        <span className={styles.badge}>Super Admin</span>
                      ) : (
                        <RoleSelect
                          value={member.role}
                          label={`Role of ${member.fullName}`}
                          disabled={pendingRole !== null || me}
                          onChange={(role) => void changeRole(member, role)}
                        />
                      )}
                    </td>
                    <td>{localDate(member.createdAt)}</td>
                    <td className={styles.rowActions}>
                      {superAdmin || me ? null : member.scheduledRemovalAt !== null ? (
                        <span className={styles.scheduled}>
                          <ClockIcon size={14} aria-hidden />
                          <span className={styles.removalDate}>
                            <span className={styles.visuallyHidden}>Removal scheduled for </span>
                            {removalDate(member.scheduledRemovalAt)}
                          </span>
                          <button
                            type="button"
                            className={styles.secondary}
                            aria-label={`Cancel the removal of ${member.fullName}`}
                            disabled={busy !== null}
                            onClick={() => void cancelRemoval(member)}
                          >
                            {rowBusy && <InlineSpinner size={12} />}Cancel
                          </button>
                        </span>
                      ) : (
                        <button
                          type="button"
                          className={styles.iconButton}
                          title="Remove from company"
                          aria-label={`Remove ${member.fullName} from company`}
                          aria-expanded={removing === member.id}
                          disabled={busy !== null}
                          onClick={() => setRemoving(member.id)}
                        >
                          <TrashIcon size={16} />
                        </button>
                      )}
                    </td>
                  </tr>
                );
                if (removing !== member.id) return [row];
                return [
                  row,
                  <tr key={`${member.id}-removal`} className={styles.stripRow}>
                    <td colSpan={5}>
                      <RemovalStrip
                        member={member}
                        onDone={(result) => removed(member, result)}
                        onClose={() => setRemoving(null)}
                        onBusy={(on) => setBusy(on ? member.id : null)}
                      />
                    </td>
                  </tr>,
                ];
              })}
            </tbody>
          </table>
        </div>
      </Card>
      <InviteCard onInvited={(invite) => setInvites((list) => [invite, ...list.filter((each) => each.id !== invite.id)])} />
      {invites.length > 0 && (
        <Card title="Pending invites">
          <ul className={styles.invites}>
            {invites.map((invite) => (
              <li key={invite.id} className={styles.invite}>
                <div>
                  <div className={styles.inviteEmail}>{invite.email}</div>
                  <div className={styles.muted}>
                    {roleLabel(invite.role)} · {invite.expired ? 'Expired' : `Expires ${localDate(invite.expiresAt)}`}
                  </div>
                </div>
                <button
                  type="button"
                  className={styles.iconButton}
                  title="Revoke invite"
                  aria-label={`Revoke the invite for ${invite.email}`}
                  onClick={() => void revoke(invite)}
                >
                  <TrashIcon size={16} />
                </button>
              </li>
            ))}
          </ul>
        </Card>
      )}
      <ModuleAccessCard />
    </div>
  );
}
