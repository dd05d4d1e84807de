import { useEffect, useState } from 'react';
import { Avatar } from '../../core/ui/Avatar';
import { InlineSpinner } from '../../core/ui/Spinner';
import { channels, users as userCalls } from '../../core/transport/catalogue';
import { ChatModal } from '../ui/ChatModal';
import { errorText } from '../ui/errorText';
import { createRequest, matchingUsers, pick, type ConversationMode, type UserRecord } from './newConversation';
import styles from './Manage.module.css';

interface NewConversationDialogProps {
  readonly onClose: () => void;
  /** The conversation to select once the list has reloaded. */
  readonly onCreated: (id: string) => void;
}

/** "New conversation": a direct message with one colleague or a group with several. Created empty at each opening. */
export function NewConversationDialog({ onClose, onCreated }: NewConversationDialogProps) {
  const [people, setPeople] = useState<readonly UserRecord[] | null>(null);
  const [mode, setMode] = useState<ConversationMode>('DIRECT');
  const [picked, setPicked] = useState<readonly string[]>([]);
  const [name, setName] = useState('');
  const [search, setSearch] = useState('');
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  // A list that fails to load leaves the loading indicator.
  useEffect(() => {
    let live = true;
    userCalls.list<UserRecord[]>().then(
      (list) => live && Array.isArray(list) && setPeople(list),
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, []);

  const choose = (next: ConversationMode) => {
    if (next === mode) return;
    setMode(next);
    setPicked([]);
  };

  const start = async () => {
    if (busy) return;
    const request = createRequest(mode, name, picked);
    if (request.kind === 'nothing') return;
    if (request.kind === 'refused') {
      setError(request.error);
      return;
    }
    setError(null);
    setBusy(true);
    try {
      const created = await channels.create<{ id: string }>(request.body);
      onClose();
      onCreated(created.id);
    } catch (failure) {
      setError(errorText(failure, 'Failed to create conversation.'));
    } finally {
      setBusy(false);
    }
  };

  const shown = people === null ? null : matchingUsers(people, search);
  const listLabel = mode === 'DIRECT' ? 'Who do you want to message?' : 'Add members';
  return (
    <ChatModal title="New conversation" onClose={onClose}>
      <div className={styles.modes} role="group" aria-label="Kind of conversation">
        {(
          [
            ['DIRECT', 'Direct Message'],
            ['GROUP', 'Group Channel'],
          ] as const
        ).map(([value, label]) => (
          <button key={value} type="button" className={mode === value ? styles.modeOn : styles.mode} aria-pressed={mode === value} onClick={() => choose(value)}>
            {label}
          </button>
        ))}
      </div>
      {mode === 'GROUP' && (
        <label className={styles.field}>
          <span className={styles.label}>Channel name</span>
          <input className={styles.input} value={name} placeholder="e.g. Marketing Team" maxLength={100} onChange={(event) => setName(event.target.value)} />
        </label>
      )}
      <fieldset className={styles.people}>
        <legend className={styles.label}>{listLabel}</legend>
        <input
          className={styles.input}
          type="search"
          aria-label="Search people"
          placeholder="Search people…"
          value={search}
          data-autofocus
          onChange={(event) => setSearch(event.target.value)}
        />
        {shown === null ? (
          <div className={styles.state}>
            <InlineSpinner size={20} label="Loading people" />
          </div>
        ) : (
          <ul className={styles.userList}>
            {shown.map((user) => (
              <li key={user.id}>
                <label className={styles.userRow}>
                  <input
                    type={mode === 'DIRECT' ? 'radio' : 'checkbox'}
                    name="new-conversation-people"
                    checked={picked.includes(user.id)}
                    onChange={() => setPicked((current) => pick(mode, current, user.id))}
                  />
                  <Avatar name={user.fullName} url={user.avatarUrl} size={28} />
                  <span className={styles.userText}>
                    <span className={styles.userName}>{user.fullName}</span>
                    <span className={styles.userEmail}>{user.email}</span>
                  </span>
                </label>
              </li>
            ))}
          </ul>
        )}
      </fieldset>
      {error !== null && (
        <p className={styles.error} role="alert">
          {error}
        </p>
      )}
      <div className={styles.footer}>
        <button type="button" className={styles.primary} disabled={busy || picked.length === 0} onClick={() => void start()}>
          {busy && <InlineSpinner size={12} />} Start Conversation
        </button>
      </div>
    </ChatModal>
  );
}
