import { onPanelBecameVisible } from '../../core/desktop/panelVisible';
import { messageOf, subscribeRealtime, type RealtimeListener } from '../../core/realtime';
import type { Outbox } from './outbox';

// What moves the outbox besides its own timers: every chance that the network
// is back, and the server's `message` events, which confirm a message of ours
// before (or instead of) the answer to its post.

export interface WakeSources {
  readonly events: (listener: RealtimeListener) => () => void;
  readonly panelShown: (listener: () => void) => () => void;
  readonly target: Pick<Window, 'addEventListener' | 'removeEventListener'>;
}

const pageSources = (): WakeSources => ({ events: subscribeRealtime, panelShown: onPanelBecameVisible, target: window });

/** The client id a `message` event's record carries, from a server that keeps them. */
export function clientMessageIdOf(data: unknown): string | null {
  if (typeof data !== 'object' || data === null) return null;
  const id = (data as { clientMessageId?: unknown }).clientMessageId;
  return typeof id === 'string' && id !== '' ? id : null;
}

/** Wakes `outbox` on a reconnected stream, `online` and the panel shown, and confirms `userId`'s messages from their events. */
export function keepOutboxGoing(outbox: Outbox, userId: string, sources: WakeSources = pageSources()): () => void {
  const wake = () => outbox.wake();
  const stopListening = sources.events((event) => {
    if (event.type === 'reconnected') {
      wake();
      return;
    }
    const id = event.type === 'message' ? clientMessageIdOf(event.data) : null;
    const message = id === null ? null : messageOf(event);
    if (id !== null && message !== null && message.author.id === userId) outbox.confirm(id, message);
  });
  const stopWatchingPanel = sources.panelShown(wake);
  sources.target.addEventListener('online', wake);
  return () => {
    stopListening();
    stopWatchingPanel();
    sources.target.removeEventListener('online', wake);
  };
}
