import { animate, domAnimation, LazyMotion, m, useMotionValue, type MotionValue, type Transition } from 'motion/react';
import { useEffect, useMemo, useRef, useState, type PointerEvent, type ReactNode } from 'react';
import { themeEntry } from '../../workspace/themes/catalogue';
import { useTheme } from '../../workspace/themes/ThemeProvider';
import { tokenStore } from '../session/tokenStore';
import { BubbleButton } from './BubbleButton';
import { desktopBridge as defaultBridge, type DesktopBridge } from './desktopBridge';
import { externalLinkAddress } from './externalLinks';
import { createPanelSequences, type CardState } from './panelSequences';
import { prefersReducedMotion } from './reducedMotion';
import { createResizePump, type GripEdge } from './resizePump';
import styles from './DesktopPanel.module.css';

// The frame of the client in the desktop host's panel window: a card with a
// title bar that grows out of the bubble, resize grips around it and the
// bubble docked in the corner below. The window around the card is
// transparent and lets the pointer through.

// The layout metrics (card inset, dock strip, dock padding, title bar) live in
// the style sheet as --panel-inset, --panel-dock, --dock-pad and --panel-bar-h.

/** The docked bubble's centre, from the window's right and bottom edges. */
const DOCKED_BUBBLE_CENTRE = { right: 42, bottom: 46 } as const;

const GRIPS: readonly GripEdge[] = ['n', 'e', 's', 'w', 'ne', 'nw', 'se', 'sw'];

const SPRING: Transition = { type: 'spring', stiffness: 380, damping: 30, mass: 0.9 };
const CLOSED_EASE = [0.4, 0, 1, 1] as const;

interface CardValues {
  opacity: MotionValue<number>;
  scale: MotionValue<number>;
  radius: MotionValue<number>;
}

const LOOK: Record<CardState, { opacity: number; scale: number; radius?: number }> = {
  closed: { opacity: 0, scale: 0.2, radius: 200 },
  open: { opacity: 1, scale: 1, radius: 16 },
  resizing: { opacity: 0, scale: 0.97 },
};

const REDUCED_DURATION: Record<CardState, number> = { closed: 0.12, open: 0.15, resizing: 0.1 };

function animateCard(values: CardValues, state: CardState, instant: boolean): Promise<void> {
  const look = LOOK[state];
  if (instant) {
    values.opacity.set(look.opacity);
    values.scale.set(look.scale);
    if (look.radius !== undefined) values.radius.set(look.radius);
    return Promise.resolve();
  }
  if (prefersReducedMotion()) {
    values.scale.set(1);
    values.radius.set(16);
    return Promise.resolve(animate(values.opacity, look.opacity, { duration: REDUCED_DURATION[state] })).then(() => undefined);
  }
  const shape: Transition =
    state === 'open' ? SPRING : state === 'closed' ? { duration: 0.2, ease: CLOSED_EASE } : { duration: 0.12 };
  const fade: Transition = state === 'open' ? { duration: 0.18 } : shape;
  const running = [animate(values.opacity, look.opacity, fade), animate(values.scale, look.scale, shape)];
  if (look.radius !== undefined) running.push(animate(values.radius, look.radius, shape));
  return Promise.all(running).then(() => undefined);
}

function afterTwoFrames(task: () => void): void {
  requestAnimationFrame(() => requestAnimationFrame(task));
}

// Asked once per page (one bridge per page): a remount must not open the panel again.
const askedToOpen = new WeakSet<DesktopBridge>();

export interface DesktopPanelProps {
  readonly children?: ReactNode;
  /** The host connection; the page's own bridge unless a test passes another. */
  readonly bridge?: DesktopBridge;
}

export function DesktopPanel({ children, bridge = defaultBridge }: DesktopPanelProps) {
  const { theme } = useTheme();
  const [expanded, setExpanded] = useState(false);
  const [dockedOpen, setDockedOpen] = useState(false);
  const [unread, setUnread] = useState(0);
  const [origin, setOrigin] = useState('50% 100%');
  const opacity = useMotionValue(LOOK.closed.opacity);
  const scale = useMotionValue(LOOK.closed.scale);
  const radius = useMotionValue(LOOK.closed.radius ?? 16);

  const sequences = useMemo(
    () =>
      createPanelSequences({
        bridge,
        animateCard: (state, instant = false) => animateCard({ opacity, scale, radius }, state, instant),
        setOrigin: (x, y) => setOrigin(`${x}px ${y}px`),
        setDockedBubbleOpen: setDockedOpen,
        setExpanded,
        afterTwoFrames,
      }),
    [bridge, opacity, scale, radius],
  );

  useEffect(() => {
    const root = document.documentElement;
    root.classList.add('desktop-panel');

    const onKeyDown = (event: KeyboardEvent) => {
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === 'w') {
        event.preventDefault();
        void sequences.close();
      }
    };
    const onClick = (event: MouseEvent) => {
      if (event.defaultPrevented) return;
      const address = externalLinkAddress(event.target, window.location.origin);
      if (address === null) return;
      event.preventDefault();
      bridge.openExternal(address).catch((error: unknown) => console.error(error));
    };
    window.addEventListener('keydown', onKeyDown);
    document.addEventListener('click', onClick);

    let mounted = true;
    const subscriptions = [
      bridge.on('panel:open', (origin) => sequences.open(origin)),
      bridge.on('panel:close', () => void sequences.close()),
      bridge.on('unread', (count) => setUnread(count)),
    ];
    const unsubscribe: (() => void)[] = [];
    for (const subscription of subscriptions) {
      subscription.then(
        (stop) => (mounted ? unsubscribe.push(stop) : stop()),
        (error: unknown) => console.error(error),
      );
    }
    // Once the panel's events arrive here: a page loaded into the panel while
    // it is shown (the sign-in page after the redirect, the client after
    // signing in, a reload) shows its card at once, as the host sends no
    // opening for it; otherwise a signed-out user gets the panel opened for
    // signing in.
    Promise.all(subscriptions.slice(0, 2))
      .then(async () => {
        const [shown, expandedNow] = await Promise.all([
          bridge.isWindowVisible().catch(() => false),
          bridge.isPanelExpanded().catch(() => false),
        ]);
        if (!mounted) return;
        sequences.adoptExpanded(expandedNow);
        if (shown) {
          sequences.open({ originX: window.innerWidth - DOCKED_BUBBLE_CENTRE.right, originY: window.innerHeight - DOCKED_BUBBLE_CENTRE.bottom });
        } else if (!askedToOpen.has(bridge) && tokenStore.get() === null) {
          askedToOpen.add(bridge);
          await bridge.togglePanel();
        }
      })
      .catch((error: unknown) => console.error(error));

    return () => {
      mounted = false;
      for (const stop of unsubscribe) stop();
      root.classList.remove('desktop-panel');
      window.removeEventListener('keydown', onKeyDown);
      document.removeEventListener('click', onClick);
    };
  }, [bridge, sequences]);

  return (
    <LazyMotion features={domAnimation}>
      <div className={styles.window}>
        {/* The card is the tours' stage: the window around it is see-through, and the pointer passes through there. */}
        <m.div className={styles.card} style={{ opacity, scale, borderRadius: radius, transformOrigin: origin }} data-tour-stage="">
          <TitleBar
            expanded={expanded}
            onClose={() => void sequences.close()}
            onToggleExpanded={() => void sequences.toggleExpanded()}
            onDrag={() => bridge.startDragging().catch(() => undefined)}
          />
          <div className={styles.body}>{children}</div>
        </m.div>
        <ResizeGrips bridge={bridge} />
        <div className={styles.dock}>
          <BubbleButton
            open={dockedOpen}
            unread={unread}
            accent={themeEntry(theme).dot}
            onActivate={() => void sequences.close()}
            onDragStart={() => bridge.startDragging().catch(() => undefined)}
          />
        </div>
      </div>
    </LazyMotion>
  );
}

interface TitleBarProps {
  readonly expanded: boolean;
  readonly onClose: () => void;
  readonly onToggleExpanded: () => void;
  readonly onDrag: () => void;
}

function TitleBar({ expanded, onClose, onToggleExpanded, onDrag }: TitleBarProps) {
  const zoomLabel = expanded ? 'Compact view' : 'Expand';
  // The bar is the window's drag region; its buttons keep their clicks.
  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || (event.target as Element).closest('button') !== null) return;
    onDrag();
  };
  return (
    <div className={styles.titleBar} onPointerDown={onPointerDown}>
      <div className={styles.lights}>
        <button type="button" className={`${styles.light} ${styles.close}`} aria-label="Close" title="Close" onClick={onClose}>
          <svg viewBox="0 0 12 12" aria-hidden="true" focusable="false">
            <path d="M3.5 3.5l5 5M8.5 3.5l-5 5" />
          </svg>
        </button>
        <button
          type="button"
          className={`${styles.light} ${styles.minimise}`}
          aria-label="Minimize to bubble"
          title="Minimize to bubble"
          onClick={onClose}
        >
          <svg viewBox="0 0 12 12" aria-hidden="true" focusable="false">
            <path d="M3 6h6" />
          </svg>
        </button>
        <button
          type="button"
          className={`${styles.light} ${styles.zoom}`}
          aria-label={zoomLabel}
          title={zoomLabel}
          onClick={onToggleExpanded}
        >
          <svg viewBox="0 0 12 12" aria-hidden="true" focusable="false">
            {expanded ? <path d="M2.5 6.5h3v3M9.5 5.5h-3v-3" /> : <path d="M6 3h3v3M6 9H3V6" />}
          </svg>
        </button>
      </div>
    </div>
  );
}

function ResizeGrips({ bridge }: { readonly bridge: DesktopBridge }) {
  const pump = useRef(createResizePump(bridge.resizePanel));
  const endGesture = useRef<() => void>(() => undefined);
  useEffect(() => {
    pump.current = createResizePump(bridge.resizePanel);
    return () => endGesture.current();
  }, [bridge]);

  // The gesture is followed on the whole window, not only on the grip: while
  // the window changes size under the pointer the grip can lose the pointer
  // capture, and the moves and the release then land elsewhere in the page.
  const onPointerDown = (edge: GripEdge, event: PointerEvent<HTMLDivElement>) => {
    const size = { width: window.innerWidth, height: window.innerHeight };
    if (!pump.current.press(edge, event.button, event.screenX, event.screenY, size)) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture?.(event.pointerId);
    const gesture = pump.current;
    const onMove = (move: globalThis.PointerEvent) => gesture.move(move.screenX, move.screenY);
    const onUp = () => {
      endGesture.current();
      void gesture.release();
    };
    endGesture.current = () => {
      window.removeEventListener('pointermove', onMove);
      window.removeEventListener('pointerup', onUp);
      window.removeEventListener('pointercancel', onUp);
      endGesture.current = () => undefined;
    };
    window.addEventListener('pointermove', onMove);
    window.addEventListener('pointerup', onUp);
    window.addEventListener('pointercancel', onUp);
  };

  return (
    <div className={styles.grips}>
      {GRIPS.map((edge) => (
        <div
          key={edge}
          className={`${styles.grip} ${styles[`grip-${edge}`]}`}
          data-edge={edge}
          aria-hidden="true"
          onPointerDown={(event) => onPointerDown(edge, event)}
        />
      ))}
    </div>
  );
}
