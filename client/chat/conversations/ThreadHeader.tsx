import { Avatar } from '../../core/ui/Avatar';
import { directPartner, usePresences } from '../presence';
import type { Channel } from '../records';
import { MenuIcon, SelectIcon, SettingsSmallIcon } from '../ui/chatIcons';
import { displayName, pictureUrl } from './channelText';
import styles from './ChatPage.module.css';

interface ThreadHeaderProps {
  readonly self: string;
  readonly channel: Channel;
  readonly compact: boolean;
  readonly canSelect: boolean;
  readonly onOpenDrawer: () => void;
  readonly onSelectMessages: () => void;
  readonly onGroupSettings: () => void;
}

export function ThreadHeader({ self, channel, compact, canSelect, onOpenDrawer, onSelectMessages, onGroupSettings }: ThreadHeaderProps) {
  const name = displayName(channel, self);
  const group = channel.type === 'GROUP';
  const partner = directPartner(channel, self);
  const presence = usePresences().get(partner ?? '') ?? null;
  return (
    <div className={styles.threadHead}>
      {compact && (
        <button type="button" className={styles.iconButton} title="Conversations" aria-label="Conversations" onClick={onOpenDrawer}>
          <MenuIcon size={19} />
        </button>
      )}
      <Avatar name={name} url={pictureUrl(channel, self)} size={34} presence={presence} />
      <div className={styles.threadTitle}>
        <h2 className={styles.threadName}>
          {name}
          {channel.archivedAt !== null && <span className={styles.archivedBadge}>Archived</span>}
        </h2>
        {group && <p className={styles.members}>{channel.members.map((member) => member.fullName).join(', ')}</p>}
      </div>
      {canSelect && (
        <button type="button" className={styles.iconButton} title="Select messages" aria-label="Select messages" onClick={onSelectMessages}>
          <SelectIcon size={18} />
        </button>
      )}
      {group && (
        <button type="button" className={styles.iconButton} title="Group settings" aria-label="Group settings" onClick={onGroupSettings}>
          <SettingsSmallIcon size={18} />
        </button>
      )}
    </div>
  );
}
