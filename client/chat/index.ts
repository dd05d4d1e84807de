// The chat as the window documents use it.

export { ChatPage } from './ChatPage';
export { UnreadRefresher } from './conversations/UnreadRefresher';
export { LibraryDropZone } from './library/LibraryDropZone';
export { LibraryPage } from './library/LibraryPage';
export { Notifications } from './notifications/Notifications';
export { OutboxKeeper } from './outbox/OutboxKeeper';
export { PresenceKeeper } from './presence';
export { NotificationsCard } from './notifications/NotificationsCard';
