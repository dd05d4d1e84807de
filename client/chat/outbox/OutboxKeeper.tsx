import { useEffect } from 'react';
import { onPanelBecameVisible } from '../../core/desktop/panelVisible';
import { messageOf, subscribeRealtime } from '../../core/realtime';
import { useSession } from '../../core/session/SessionProvider';
import { onSignOut } from '../../core/session/signOutTasks';
import { dropUserKeeping, outboxFor } from './userOutbox';

/** The client id a `message` event's record carries, from a server that keeps them. */
export function clientMessageIdOf(data: unknown): string | null {
  if (typeof data !== 'object' || data === null) return null;
  const id = (data as { clientMessageId?: unknown }).clientMessageId;
  return typeof id === 'string' && id !== '' ? id : null;
}

function KeeperFor({ userId }: { userId: string }) {
  useEffect(() => {
    const outbox = outboxFor(userId);
    const wake = () => outbox.wake();
    const stopListening = subscribeRealtime((event) => {
      if (event.type === 'reconnected') {
        wake();
        return;
      }
      const id = event.type === 'message' ? clientMessageIdOf(event.data) : null;
      const message = id === null ? null : messageOf(event);
      if (id !== null && message !== null && message.author.id === userId) outbox.confirm(id, message);
    });
    const stopWatchingPanel = onPanelBecameVisible(wake);
    window.addEventListener('online', wake);
    return () => {
      stopListening();
      stopWatchingPanel();
      window.removeEventListener('online', wake);
    };
  }, [userId]);
  useEffect(() => onSignOut(dropUserKeeping), []);
  return null;
}

/**
 * Sends the signed-in user's waiting messages on every page: at start (the
 * kept ones), and at each chance that the network is back — the stream
 * reconnected, the system online again, the panel shown.
 */
export function OutboxKeeper() {
  const { user } = useSession();
  return user === null ? null : <KeeperFor userId={user.id} />;
}
