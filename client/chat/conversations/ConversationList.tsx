import { PageTour } from '../../core/tours/ModuleTour';
import { CHAT_PAGE_TOUR } from '../../core/tours/tourSteps';
import { Avatar, presenceWord } from '../../core/ui/Avatar';
import { directPartner, usePresences } from '../presence';
import { InlineSpinner } from '../../core/ui/Spinner';
import { ArchiveIcon, CloseIcon, PlusIcon } from '../ui/chatIcons';
import type { Draft } from '../composer/drafts';
import { displayName, draftLine, itemBadgeText, pictureUrl, previewLine } from './channelText';
import type { Conversations } from './useConversations';
import styles from './ChatPage.module.css';

interface ConversationListProps {
  readonly self: string;
  readonly conversations: Conversations;
  readonly compact: boolean;
  readonly onNew: () => void;
  /** Unsent drafts by conversation, shown instead of the last message. */
  readonly drafts?: ReadonlyMap<string, Draft>;
}

/** The list pane: title, tour replay, "New", the archived toggle and one row per conversation. */
export function ConversationList({ self, conversations, compact, onNew, drafts }: ConversationListProps) {
  const { list, archived, selectedId } = conversations;
  const presences = usePresences();
  return (
    <div className={styles.listPane}>
      <div className={styles.listHead}>
        <h1 className={styles.title}>Chat</h1>
        <PageTour tourId={CHAT_PAGE_TOUR.id} steps={CHAT_PAGE_TOUR.steps} />
        <button type="button" className={styles.newButton} data-tour="chat-new" onClick={onNew}>
          <PlusIcon size={16} /> New
        </button>
        {compact && (
          <button type="button" className={styles.iconButton} title="Close" aria-label="Close" onClick={() => conversations.setDrawerOpen(false)}>
            <CloseIcon size={18} />
          </button>
        )}
      </div>
      <button type="button" className={styles.archivedToggle} onClick={conversations.toggleArchived}>
        <ArchiveIcon size={15} />
        {archived ? 'Back to conversations' : 'Show archived groups'}
      </button>
      {list === null ? (
        <div className={styles.listState}>
          <InlineSpinner size={20} label="Loading conversations" />
        </div>
      ) : list.length === 0 ? (
        <p className={styles.listState}>{archived ? 'No archived groups.' : 'No conversations yet — start one above.'}</p>
      ) : (
        <ul className={styles.rows} aria-label={archived ? 'Archived groups' : 'Conversations'}>
          {list.map((channel) => {
            const name = displayName(channel, self);
            const badge = itemBadgeText(channel.unreadCount);
            const current = channel.id === selectedId;
            const draft = draftLine(drafts?.get(channel.id));
            const presence = presences.get(directPartner(channel, self) ?? '') ?? null;
            return (
              <li key={channel.id} aria-label={channel.unreadCount > 0 ? `${name}, ${channel.unreadCount} unread` : name}>
                <button type="button" className={`${styles.rowButton} ${current ? styles.current : ''}`} aria-current={current ? 'true' : undefined} onClick={() => conversations.select(channel.id)}>
                  {/* The button's name starts with the conversation's; the presence is said after it. */}
                  <Avatar name={name} url={pictureUrl(channel, self)} size={38} presence={presence} presenceNamed={false} />
                  <span className={styles.rowText}>
                    <span className={styles.rowName}>{name}</span>
                    {presence !== null && <span className={styles.visuallyHidden}>, {presenceWord(presence)}</span>}
                    {draft !== null ? (
                      <span className={styles.preview}>
                        <span className={styles.draftMark}>Draft:</span> {draft}
                      </span>
                    ) : (
                      <span className={styles.preview}>{previewLine(channel)}</span>
                    )}
                  </span>
                  {badge !== null && (
                    <span className={styles.badge} aria-label={`${channel.unreadCount} unread`}>
                      {badge}
                    </span>
                  )}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
