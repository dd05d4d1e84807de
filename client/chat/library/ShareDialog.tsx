import { useEffect, useState } from 'react';
import { attachments, channels } from '../../core/transport/catalogue';
import { Avatar } from '../../core/ui/Avatar';
import { InlineSpinner } from '../../core/ui/Spinner';
import { displayName, pictureUrl } from '../conversations/channelText';
import type { Channel } from '../records';
import { ChatModal } from '../ui/ChatModal';
import { errorText } from '../ui/errorText';
import { FileName } from '../ui/FileName';
import type { LibraryItem } from './libraryRules';
import { matchingTargets, MAX_SHARE_MESSAGE, sendButtonText, sharedText, targetDetail, toggleTarget } from './shareRules';
import styles from './Library.module.css';

interface ShareDialogProps {
  readonly item: LibraryItem;
  readonly self: string;
  readonly onClose: () => void;
}

/** Shares one Library item into up to 20 conversations, with an optional message. */
export function ShareDialog({ item, self, onClose }: ShareDialogProps) {
  const [list, setList] = useState<readonly Channel[] | null>(null);
  const [loadFailed, setLoadFailed] = useState(false);
  const [search, setSearch] = useState('');
  const [picked, setPicked] = useState<readonly string[]>([]);
  const [message, setMessage] = useState('');
  const [busy, setBusy] = useState(false);
  const [sharedTo, setSharedTo] = useState<number | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    channels.list<Channel[]>().then(
      (channelList) => live && setList(Array.isArray(channelList) ? channelList : []),
      () => live && setLoadFailed(true),
    );
    return () => {
      live = false;
    };
  }, []);

  const send = async () => {
    if (busy || picked.length === 0) return;
    setError(null);
    setBusy(true);
    try {
      const body = message.trim();
      const answer = await attachments.share<{ sent?: unknown[] }>(item.id, { channelIds: [...picked], ...(body !== '' ? { body } : {}) });
      setSharedTo(Array.isArray(answer.sent) ? answer.sent.length : 0);
    } catch (failure) {
      setError(errorText(failure, 'Failed to share.'));
    } finally {
      setBusy(false);
    }
  };

  const nameOf = (channel: Channel) => displayName(channel, self);
  const shown = list === null ? null : matchingTargets(list, search, nameOf);
  return (
    <ChatModal title="Share" label={`Share ${item.fileName}`} subtitle={<FileName name={item.fileName} />} onClose={onClose}>
      {sharedTo !== null ? (
        <div className={styles.done}>
          <p role="status">{sharedText(sharedTo)}</p>
          <button type="button" className={styles.primary} data-autofocus onClick={onClose}>
            Done
          </button>
        </div>
      ) : (
        <>
          <input
            className={styles.search}
            type="search"
            aria-label="Search conversations"
            placeholder="Search conversations…"
            value={search}
            data-autofocus
            onChange={(event) => setSearch(event.target.value)}
          />
          {loadFailed ? (
            <p className={styles.state}>Could not load your conversations.</p>
          ) : shown === null ? (
            <div className={styles.state}>
              <InlineSpinner size={20} label="Loading conversations" />
            </div>
          ) : shown.length === 0 ? (
            <p className={styles.state}>No conversations found.</p>
          ) : (
            <ul className={styles.targets} aria-label="Conversations">
              {shown.map((channel) => (
                <li key={channel.id}>
                  <label className={styles.target}>
                    <input type="checkbox" checked={picked.includes(channel.id)} onChange={() => setPicked((current) => toggleTarget(current, channel.id))} />
                    <Avatar name={nameOf(channel)} url={pictureUrl(channel, self)} size={28} />
                    <span className={styles.targetText}>
                      <span className={styles.targetName}>{nameOf(channel)}</span>
                      <span className={styles.meta}>{targetDetail(channel)}</span>
                    </span>
                  </label>
                </li>
              ))}
            </ul>
          )}
          <textarea
            className={styles.message}
            aria-label="Add a message (optional)"
            placeholder="Add a message (optional)"
            maxLength={MAX_SHARE_MESSAGE}
            rows={2}
            value={message}
            onChange={(event) => setMessage(event.target.value)}
          />
          {error !== null && (
            <p className={styles.error} role="alert">
              {error}
            </p>
          )}
          <div className={styles.footer}>
            <button type="button" className={styles.primary} disabled={busy || picked.length === 0} onClick={() => void send()}>
              {busy && <InlineSpinner size={12} />} {sendButtonText(picked.length)}
            </button>
          </div>
        </>
      )}
    </ChatModal>
  );
}
