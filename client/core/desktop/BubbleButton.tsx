import { AnimatePresence, domAnimation, LazyMotion, m } from 'motion/react';
import { useRef, useState, type CSSProperties, type PointerEvent } from 'react';
import { useReducedMotion } from './reducedMotion';
import styles from './BubbleButton.module.css';

// The round chat button: the bubble window's only control and the docked
// bubble in the panel's corner. A press that travels 4 px or more becomes a
// drag of the window; a shorter one is a click.

export const DRAG_THRESHOLD = 4;

export interface BubbleButtonProps {
  /** The panel is open: the button shows its close symbol. */
  readonly open: boolean;
  readonly unread: number;
  /** The theme's accent colour, #rrggbb. */
  readonly accent: string;
  readonly onActivate: () => void;
  readonly onDragStart: () => void;
}

const SCALE_SPRING = { type: 'spring', stiffness: 420, damping: 22 } as const;
const SYMBOL_SPRING = { type: 'spring', stiffness: 500, damping: 28 } as const;
const BADGE_SPRING = { type: 'spring', stiffness: 600, damping: 18 } as const;

export function bubbleLabel(open: boolean, unread: number): string {
  if (open) return 'Close chat';
  return unread > 0 ? `Open chat, ${unread} unread` : 'Open chat';
}

interface Press {
  x: number;
  y: number;
  dragging: boolean;
}

export function BubbleButton({ open, unread, accent, onActivate, onDragStart }: BubbleButtonProps) {
  const reducedMotion = useReducedMotion();
  const press = useRef<Press | null>(null);
  const [hovered, setHovered] = useState(false);
  const [pressed, setPressed] = useState(false);

  const endPress = () => {
    press.current = null;
    setPressed(false);
  };

  const onPointerDown = (event: PointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0) return;
    press.current = { x: event.screenX, y: event.screenY, dragging: false };
    setPressed(true);
    event.currentTarget.setPointerCapture?.(event.pointerId);
  };

  const onPointerMove = (event: PointerEvent<HTMLButtonElement>) => {
    const current = press.current;
    if (current === null || current.dragging || (event.buttons & 1) === 0) return;
    if (Math.hypot(event.screenX - current.x, event.screenY - current.y) < DRAG_THRESHOLD) return;
    current.dragging = true;
    setPressed(false);
    onDragStart();
  };

  const onPointerUp = (event: PointerEvent<HTMLButtonElement>) => {
    const current = press.current;
    if (event.button !== 0 || current === null) return;
    endPress();
    if (!current.dragging) onActivate();
  };

  const scale = pressed ? 0.88 : hovered ? (open ? 0.98 : 1.08) : open ? 0.92 : 1;
  const colours = { '--bubble-accent': accent, '--bubble-glow': `${accent}73` } as CSSProperties;
  const sweep = !open && !reducedMotion;

  return (
    <LazyMotion features={domAnimation}>
      <m.button
        type="button"
        className={`${styles.bubble} ${sweep ? styles.sweep : ''}`}
        style={colours}
        aria-label={bubbleLabel(open, unread)}
        animate={{ scale }}
        transition={SCALE_SPRING}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={endPress}
        onPointerEnter={() => setHovered(true)}
        onPointerLeave={() => setHovered(false)}
        // Pointer clicks are handled on pointer up; a click without a pointer comes from the keyboard.
        onClick={(event) => {
          if (event.detail === 0) onActivate();
        }}
        onContextMenu={(event) => event.preventDefault()}
      >
        <span className={styles.symbols} aria-hidden="true">
          <AnimatePresence initial={false}>
            <m.span
              key={open ? 'close' : 'chat'}
              className={styles.symbol}
              initial={{ rotate: -90, scale: 0.4, opacity: 0 }}
              animate={{ rotate: 0, scale: 1, opacity: 1 }}
              exit={{ rotate: 90, scale: 0.4, opacity: 0 }}
              transition={SYMBOL_SPRING}
            >
              {open ? <CloseSymbol /> : <ChatSymbol />}
            </m.span>
          </AnimatePresence>
        </span>
        <AnimatePresence>
          {unread > 0 && (
            <m.span
              key="badge"
              className={styles.badge}
              aria-hidden="true"
              initial={{ scale: 0 }}
              animate={{ scale: 1 }}
              exit={{ scale: 0 }}
              transition={BADGE_SPRING}
            >
              {unread > 99 ? '99+' : unread}
            </m.span>
          )}
        </AnimatePresence>
      </m.button>
    </LazyMotion>
  );
}

function ChatSymbol() {
  return (
    <svg viewBox="0 0 24 24" width="28" height="28" focusable="false">
      <path
        d="M7.5 5h9A3.5 3.5 0 0 1 20 8.5v5a3.5 3.5 0 0 1-3.5 3.5H11l-4.2 3v-3h.7A3.5 3.5 0 0 1 4 13.5v-5A3.5 3.5 0 0 1 7.5 5Z"
        fill="none"
        stroke="currentColor"
        strokeWidth="2.2"
        strokeLinejoin="round"
      />
    </svg>
  );
}

function CloseSymbol() {
  return (
    <svg viewBox="0 0 24 24" width="26" height="26" focusable="false">
      <path d="M6.5 6.5l11 11M17.5 6.5l-11 11" fill="none" stroke="currentColor" strokeWidth="2.4" strokeLinecap="round" />
    </svg>
  );
}
