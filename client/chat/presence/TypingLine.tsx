import { useEffect, useMemo, useReducer } from 'react';
import { messageOf, useRealtime } from '../../core/realtime';
import { usePresenceCapabilities } from './capabilities';
import { firstName, typingText } from './typingText';
import { createTypingWatch } from './typingWatch';
import styles from './TypingLine.module.css';

/** "Marcus is typing…" above the composer of the open conversation, for the others in it. */
export function TypingLine({ channelId, self }: { channelId: string; self: string }) {
  const offered = usePresenceCapabilities().typing;
  const [, rerender] = useReducer((count: number) => count + 1, 0);
  const watch = useMemo(() => createTypingWatch(rerender), []);
  useEffect(() => () => watch.stop(), [watch]);

  useRealtime((event) => {
    if (event.type === 'typing') {
      const { channelId: where, userId, fullName } = (event.data ?? {}) as Record<string, unknown>;
      if (typeof where === 'string' && typeof userId === 'string' && userId !== self && typeof fullName === 'string') {
        watch.heard(where, userId, firstName(fullName));
      }
      return;
    }
    const message = event.type === 'message' ? messageOf(event) : null;
    if (message !== null) watch.messageArrived(message.channelId, message.author.id);
  });

  const text = offered ? typingText(watch.typists(channelId).map((typist) => typist.name)) : null;
  return (
    <p className={styles.line} role="status" aria-live="polite">
      {text}
    </p>
  );
}
