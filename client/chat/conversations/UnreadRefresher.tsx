import { useEffect } from 'react';
import { subscribeRealtime } from '../../core/realtime';
import { onSignOut } from '../../core/session/signOutTasks';
import { unreadCounter } from './unreadStore';

/** Events after which the server's counts may have changed; an edit changes none. */
const COUNTING_EVENTS = new Set(['message', 'message_deleted', 'channel_created', 'channel_updated', 'members_updated', 'channel_read', 'reconnected']);

/** Keeps the unread total fresh while a user is signed in, on every page. */
export function UnreadRefresher() {
  useEffect(() => {
    unreadCounter.refresh();
    const stopListening = subscribeRealtime((event) => {
      if (COUNTING_EVENTS.has(event.type)) unreadCounter.refresh();
    });
    const stopOnSignOut = onSignOut(() => unreadCounter.reset());
    return () => {
      stopListening();
      stopOnSignOut();
    };
  }, []);
  return null;
}
