import { useLayoutEffect, useRef, useState, type CSSProperties, type PointerEvent, type ReactNode } from 'react';
import { useReducedMotion } from './reducedMotion';
import { useSpring } from './spring';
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

const SCALE_SPRING = { stiffness: 420, damping: 22 };
const SYMBOL_SPRING = { stiffness: 500, damping: 28 };
const BADGE_SPRING = { stiffness: 600, damping: 18 };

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
  const button = useRef<HTMLButtonElement>(null);
  const press = useRef<Press | null>(null);
  const [hovered, setHovered] = useState(false);
  const [pressed, setPressed] = useState(false);

  const scale = pressed ? 0.88 : hovered ? (open ? 0.98 : 1.08) : open ? 0.92 : 1;
  useSpring(scale, SCALE_SPRING, (value) => {
    if (button.current) button.current.style.transform = `scale(${value})`;
  });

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

  const colours = { '--bubble-accent': accent, '--bubble-glow': `${accent}73` } as CSSProperties;
  const sweep = !open && !reducedMotion;

  return (
    <button
      ref={button}
      type="button"
      className={styles.bubble}
      style={colours}
      aria-label={bubbleLabel(open, unread)}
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
      {sweep && <span className={styles.sheen} aria-hidden="true" />}
      <span className={styles.symbols} aria-hidden="true">
        <Symbol shown={!open}>
          <ChatSymbol />
        </Symbol>
        <Symbol shown={open}>
          <CloseSymbol />
        </Symbol>
      </span>
      <Badge unread={unread} />
    </button>
  );
}

/**
 * One of the two symbols. Its phase is 0 while shown; it leaves by turning to
 * 90° (phase 1) and enters from −90° (phase −1), shrinking and fading away
 * from 0.
 */
function Symbol({ shown, children }: { readonly shown: boolean; readonly children: ReactNode }) {
  const element = useRef<HTMLSpanElement>(null);
  const phase = useSpring(shown ? 0 : 1, SYMBOL_SPRING, (value) => {
    const style = element.current?.style;
    if (!style) return;
    const away = Math.min(Math.abs(value), 1);
    style.transform = `rotate(${value * 90}deg) scale(${1 - 0.6 * away})`;
    style.opacity = String(1 - away);
  });
  // Entering starts from the other side (before the spring sets off towards 0).
  const wasShown = useRef(shown);
  useLayoutEffect(() => {
    if (shown && !wasShown.current) phase.jump(-1);
    wasShown.current = shown;
  }, [shown, phase]);
  return (
    <span ref={element} className={styles.symbol}>
      {children}
    </span>
  );
}

/** The unread count at the upper right; it pops in and out, keeping its last count while it shrinks. */
function Badge({ unread }: { readonly unread: number }) {
  const element = useRef<HTMLSpanElement>(null);
  const [count, setCount] = useState(unread);
  if (unread > 0 && unread !== count) setCount(unread);
  useSpring(unread > 0 ? 1 : 0, BADGE_SPRING, (value) => {
    if (element.current) element.current.style.transform = `scale(${Math.max(value, 0)})`;
  }, {
    initial: 0,
    onRest: (value) => {
      if (value === 0) setCount(0);
    },
  });
  if (count === 0) return null;
  return (
    <span ref={element} className={styles.badge} aria-hidden="true">
      {count > 99 ? '99+' : count}
    </span>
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
