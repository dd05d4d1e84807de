import { setUnreadTotal } from '../../core/app/unreadTotal';
import { desktopBridge } from '../../core/desktop/desktopBridge';
import { channels } from '../../core/transport/catalogue';
import type { Channel } from '../records';
import { createUnreadCounter } from './unreadCounter';

// The app's one unread counter: its total goes to the navigation badge and to
// the desktop host (bubble badge and tray tooltip) after every change.

export const unreadCounter = createUnreadCounter({
  loadActive: async () => {
    const list = await channels.list<Channel[]>();
    return Array.isArray(list) ? list : [];
  },
  publish: (total) => {
    setUnreadTotal(total);
    desktopBridge.setUnread(total).catch((error: unknown) => console.error('could not tell the host the unread total', error));
  },
});

/** Marks a conversation read; the counter refreshes once the server has it. A failure is not reported. */
export function markRead(channelId: string): Promise<void> {
  return channels.markRead(channelId).then(
    () => unreadCounter.refresh(),
    () => undefined,
  );
}
