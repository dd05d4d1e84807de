import { useState } from 'react';
import { useDialog } from '../../core/dialogs';
import { channels, users as userCalls } from '../../core/transport/catalogue';
import { Avatar } from '../../core/ui/Avatar';
import { usePresences } from '../presence';
import { InlineSpinner } from '../../core/ui/Spinner';
import type { Channel, Member } from '../records';
import { ChatModal } from '../ui/ChatModal';
import { addButtonText, ARCHIVE_QUESTIONS, canSaveName, groupRights, LEAVE_QUESTION, memberActions, removeQuestion } from './groupRights';
import type { UserRecord } from './newConversation';
import { PhotoPicker } from './PhotoPicker';
import styles from './Manage.module.css';

interface GroupSettingsDialogProps {
  /** The group as the current conversation list has it; a reload refreshes it here. */
  readonly channel: Channel;
  readonly self: string;
  readonly onClose: () => void;
  /** Reloads the conversation list, selecting `selectId` when given. */
  readonly reload: (selectId?: string) => void;
}

/** "Group settings": photo, name, members with their admin right, leaving, archiving and restoring. */
export function GroupSettingsDialog({ channel, self, onClose, reload }: GroupSettingsDialogProps) {
  const dialogs = useDialog();
  const rights = groupRights(channel);
  const groupName = channel.name ?? 'Group';
  const [name, setName] = useState(channel.name ?? '');
  const [renaming, setRenaming] = useState(false);
  const [adding, setAdding] = useState<{ readonly users: readonly UserRecord[] | null; readonly picked: readonly string[] } | null>(null);
  const [sendingAdd, setSendingAdd] = useState(false);
  const [busyMember, setBusyMember] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const presences = usePresences();
  const refresh = () => reload(channel.id);

  const rename = async () => {
    if (!canSaveName(name, channel.name, renaming)) return;
    setError(null);
    setRenaming(true);
    try {
      await channels.update(channel.id, { name: name.trim() });
      refresh();
    } catch {
      setError('Failed to rename group.');
    } finally {
      setRenaming(false);
    }
  };

  const openAdd = () => {
    setError(null);
    setAdding({ users: null, picked: [] });
    const members = new Set(channel.members.map((member) => member.id));
    userCalls.list<UserRecord[]>().then(
      (list) => {
        if (!Array.isArray(list)) return;
        const addable = list.filter((user) => !members.has(user.id));
        setAdding((current) => (current === null ? null : { ...current, users: addable }));
      },
      () => undefined,
    );
  };

  const togglePick = (id: string) =>
    setAdding((current) =>
      current === null ? null : { ...current, picked: current.picked.includes(id) ? current.picked.filter((other) => other !== id) : [...current.picked, id] },
    );

  const add = async () => {
    if (adding === null || adding.picked.length === 0 || sendingAdd) return;
    setError(null);
    setSendingAdd(true);
    try {
      await channels.addMembers(channel.id, adding.picked);
      setAdding(null);
      refresh();
    } catch {
      setError('Failed to add members.');
    } finally {
      setSendingAdd(false);
    }
  };

  const toggleAdmin = async (member: Member, makeAdmin: boolean) => {
    setError(null);
    setBusyMember(member.id);
    try {
      await channels.setAdmin(channel.id, member.id, makeAdmin);
      refresh();
    } catch {
      setError('Failed to update admin status.');
    } finally {
      setBusyMember(null);
    }
  };

  const removeMember = async (member: Member) => {
    setError(null);
    const own = member.id === self;
    const confirmed = await dialogs.confirm(own ? LEAVE_QUESTION : removeQuestion(member.fullName));
    if (!confirmed) return;
    setBusyMember(member.id);
    try {
      await channels.removeMember(channel.id, member.id);
      setBusyMember(null);
      if (own) {
        onClose();
        reload();
      } else refresh();
    } catch {
      setError('Failed to remove member.');
      setBusyMember(null);
    }
  };

  const archive = async (action: 'archive' | 'restore') => {
    setError(null);
    const confirmed = await dialogs.confirm(ARCHIVE_QUESTIONS[action]);
    if (!confirmed) return;
    try {
      await channels.update(channel.id, { archived: action === 'archive' });
      if (action === 'archive') {
        onClose();
        reload();
      } else refresh();
    } catch {
      setError('Failed to update archive status.');
    }
  };

  return (
    <ChatModal title="Group settings" onClose={onClose} wide>
      <PhotoPicker
        name={groupName}
        photoUrl={channel.avatarUrl}
        size={64}
        editable={rights.canEdit}
        hint={rights.canEdit ? 'Everyone in the group sees this photo.' : 'Only group admins can change the photo.'}
        removalText="The group’s initials will show instead."
        upload={async (file, onProgress) => {
          await channels.uploadAvatar(channel.id, file, onProgress);
          refresh();
        }}
        remove={async () => {
          await channels.removeAvatar(channel.id);
          refresh();
        }}
      />

      <form
        className={styles.nameRow}
        onSubmit={(event) => {
          event.preventDefault();
          void rename();
        }}
      >
        <label className={styles.field}>
          <span className={styles.label}>Group name</span>
          <input className={styles.input} value={name} maxLength={100} disabled={!rights.canEdit} onChange={(event) => setName(event.target.value)} />
        </label>
        {rights.canEdit && (
          <button type="submit" className={styles.primary} disabled={!canSaveName(name, channel.name, renaming)}>
            {renaming && <InlineSpinner size={12} />} Save
          </button>
        )}
      </form>

      <div className={styles.sectionHead}>
        <h3 className={styles.sectionTitle}>Members ({channel.members.length})</h3>
        {rights.canEdit && adding === null && (
          <button type="button" className={styles.secondary} onClick={openAdd}>
            Add
          </button>
        )}
      </div>

      {adding !== null && (
        <section className={styles.addSection} aria-label="Add members">
          <h4 className={styles.label}>Add members</h4>
          {adding.users === null ? (
            <div className={styles.state}>
              <InlineSpinner size={18} label="Loading people" />
            </div>
          ) : adding.users.length === 0 ? (
            <p className={styles.state}>Everyone in your company is already in this group.</p>
          ) : (
            <ul className={styles.userList}>
              {adding.users.map((user) => (
                <li key={user.id}>
                  <label className={styles.userRow}>
                    <input type="checkbox" checked={adding.picked.includes(user.id)} onChange={() => togglePick(user.id)} />
                    <Avatar name={user.fullName} url={user.avatarUrl} size={26} />
                    <span className={styles.userName}>{user.fullName}</span>
                  </label>
                </li>
              ))}
            </ul>
          )}
          <div className={styles.footer}>
            <button type="button" className={styles.secondary} onClick={() => setAdding(null)}>
              Cancel
            </button>
            <button type="button" className={styles.primary} disabled={adding.picked.length === 0 || sendingAdd} onClick={() => void add()}>
              {sendingAdd && <InlineSpinner size={12} />} {addButtonText(adding.picked.length)}
            </button>
          </div>
        </section>
      )}

      <ul className={styles.memberList} aria-label="Members">
        {channel.members.map((member) => {
          const actions = memberActions(channel, member, self);
          const busy = busyMember === member.id;
          return (
            <li key={member.id} className={styles.memberRow}>
              <Avatar name={member.fullName} url={member.avatarUrl} size={28} presence={presences.get(member.id) ?? null} />
              <span className={styles.userName}>
                {member.fullName}
                {member.id === self && ' (you)'}
              </span>
              {member.isAdmin && <span className={styles.adminBadge}>Admin</span>}
              <span className={styles.rowButtons}>
                {actions.admin !== null && (
                  <button
                    type="button"
                    className={styles.small}
                    title={actions.admin.title}
                    aria-label={`${actions.admin.title}: ${member.fullName}`}
                    disabled={busy || actions.admin.disabled}
                    onClick={() => void toggleAdmin(member, actions.admin!.makeAdmin)}
                  >
                    {actions.admin.title}
                  </button>
                )}
                {actions.removal !== null && (
                  <button
                    type="button"
                    className={actions.removal === 'Leave group' ? styles.smallDanger : styles.small}
                    title={actions.removal}
                    aria-label={actions.removal === 'Leave group' ? 'Leave group' : `Remove member: ${member.fullName}`}
                    disabled={busy}
                    onClick={() => void removeMember(member)}
                  >
                    {busy ? <InlineSpinner size={12} /> : actions.removal === 'Leave group' ? 'Leave' : 'Remove'}
                  </button>
                )}
              </span>
            </li>
          );
        })}
      </ul>

      {error !== null && (
        <p className={styles.error} role="alert">
          {error}
        </p>
      )}

      {rights.archiveAction !== null && (
        <div className={styles.archiveRow}>
          <button type="button" className={rights.archiveAction === 'archive' ? styles.dangerOutline : styles.secondary} onClick={() => void archive(rights.archiveAction!)}>
            {rights.archiveAction === 'archive' ? 'Archive group' : 'Restore group'}
          </button>
        </div>
      )}
    </ChatModal>
  );
}
