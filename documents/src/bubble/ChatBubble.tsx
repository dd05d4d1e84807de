import { useEffect, useRef, useState, type CSSProperties } from 'react';
import { BubbleButton } from '../../../client/core/desktop/BubbleButton';
import { desktopBridge } from '../../../client/core/desktop/desktopBridge';
import { useReducedMotion } from '../../../client/core/desktop/reducedMotion';
import { useDesktopEvent } from '../../../client/core/desktop/useDesktopEvent';
import { useStoredAccent } from '../../../client/workspace/themes/useStoredAccent';
import styles from './ChatBubble.module.css';
import { PausedMark, usePausedUntil } from './PausedMark';
import { SteppedMotion } from './steppedMotion';

// The bubble window: the chat button in the stored theme's accent, with the
// unread badge. It wiggles when the count rises, and while idle it breathes
// with two ripple rings behind it. The idle motion is stepped at low rates
// (see steppedMotion) and stands still while the user is away, as the host
// tells, or while the window is hidden.

const ATTENTION_ROTATION = [0, -16, 13, -9, 5, 0];
const ATTENTION_SCALE = [1, 1.14, 1.02, 1.08, 1, 1];
export const ATTENTION_KEYFRAMES: Keyframe[] = ATTENTION_ROTATION.map((degrees, at) => ({
  transform: `rotate(${degrees}deg) scale(${ATTENTION_SCALE[at]})`,
}));

export function ChatBubble() {
  const accent = useStoredAccent();
  const reducedMotion = useReducedMotion();
  const [unread, setUnread] = useState(0);
  const previous = useRef(0);
  const attention = useRef<HTMLDivElement>(null);
  const stage = useRef<HTMLDivElement>(null);
  const motion = useRef<SteppedMotion | null>(null);
  const [away, setAway] = useState(false);
  const [hidden, setHidden] = useState(() => document.visibilityState === 'hidden');
  const pausedUntil = usePausedUntil();

  useDesktopEvent('user:away', (isAway) => setAway(isAway === true));
  useEffect(() => {
    const follow = () => setHidden(document.visibilityState === 'hidden');
    document.addEventListener('visibilitychange', follow);
    return () => document.removeEventListener('visibilitychange', follow);
  }, []);
  useEffect(() => {
    const current = new SteppedMotion(stage.current!);
    motion.current = current;
    return () => current.pause();
  }, []);
  useEffect(() => {
    if (away || hidden) motion.current?.pause();
    else motion.current?.resume();
  }, [away, hidden]);

  useDesktopEvent('unread', (count) => {
    if (count > previous.current && !reducedMotion) {
      attention.current?.animate(ATTENTION_KEYFRAMES, { duration: 700, easing: 'ease-in-out' });
    }
    previous.current = count;
    setUnread(count);
  });

  const ripples = { '--ripple-accent': accent, '--ripple-cycle': unread > 0 ? '1.8s' : '3.2s' } as CSSProperties;
  const fail = (error: unknown) => console.error(error);

  return (
    <div ref={stage} className={styles.stage} style={ripples}>
      {!reducedMotion && (
        <>
          <span className={styles.ripple} aria-hidden="true" />
          <span className={`${styles.ripple} ${styles.behind}`} aria-hidden="true" />
        </>
      )}
      <div className={`${styles.breathe} ${reducedMotion ? '' : styles.breathing}`}>
        <div ref={attention}>
          <BubbleButton
            open={false}
            unread={unread}
            accent={accent}
            onActivate={() => desktopBridge.togglePanel().catch(fail)}
            onDragStart={() => desktopBridge.startDragging().catch(fail)}
          />
        </div>
      </div>
      <PausedMark until={pausedUntil} />
    </div>
  );
}
