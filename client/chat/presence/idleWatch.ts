import type { ActivityReading } from '../../core/desktop/desktopBridge';

/** Without using the computer (or, in a tab, this page) this long, a member is away. */
export const AWAY_AFTER_MS = 5 * 60_000;
/** How often the desktop's idle time is read. */
const DESKTOP_READ_MS = 30_000;
/** How often a tab looks at how long it has been unused. */
const TAB_CHECK_MS = 15_000;
const INPUTS = ['keydown', 'pointerdown', 'pointermove', 'wheel', 'touchstart'] as const;

export interface IdleWatch {
  /** Whether the user is away now, as last told. */
  away(): boolean;
  stop(): void;
}

/**
 * Tells `report` when the user goes away and comes back. In the desktop host by the computer's
 * idle time, which the host reads off the window system; in a tab by this page's input and
 * visibility (a hidden tab is unused from the moment it was hidden).
 */
export function watchIdle(
  report: (away: boolean) => void,
  source: { desktopIdle: (() => Promise<ActivityReading | null>) | null; now?: () => number; page?: Document },
): IdleWatch {
  const now = source.now ?? Date.now;
  let away = false;
  const tell = (next: boolean) => {
    if (next === away) return;
    away = next;
    report(next);
  };

  const { desktopIdle } = source;
  if (desktopIdle !== null) {
    const read = async () => {
      const reading = await desktopIdle().catch(() => null);
      if (reading !== null && Number.isFinite(reading.idleSeconds)) tell(reading.idleSeconds * 1000 >= AWAY_AFTER_MS);
    };
    void read();
    const timer = setInterval(() => void read(), DESKTOP_READ_MS);
    return { away: () => away, stop: () => clearInterval(timer) };
  }

  const page = source.page ?? document;
  let lastUse = now();
  const used = () => {
    lastUse = now();
    if (!page.hidden) tell(false);
  };
  const check = () => tell(now() - lastUse >= AWAY_AFTER_MS);
  for (const input of INPUTS) page.addEventListener(input, used, { passive: true });
  page.addEventListener('visibilitychange', used);
  const timer = setInterval(check, TAB_CHECK_MS);
  return {
    away: () => away,
    stop() {
      clearInterval(timer);
      for (const input of INPUTS) page.removeEventListener(input, used);
      page.removeEventListener('visibilitychange', used);
    },
  };
}
