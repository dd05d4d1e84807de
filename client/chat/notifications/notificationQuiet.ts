import { desktopBridge, readNotificationQuiet, type DesktopBridge, type NotificationQuiet } from '../../core/desktop/desktopBridge';

// Whether notifications keep quiet, as the desktop host says: paused from its
// menu until a time, or held back by the desktop's do-not-disturb. The page
// compares the pause's end with its own clock too, so a pause that has ended
// is over even before the host's word about it arrives.

export function isQuiet({ pausedUntil, inhibited }: NotificationQuiet, now: number): boolean {
  return inhibited || (pausedUntil !== null && pausedUntil > now);
}

export interface QuietWatch {
  current(): NotificationQuiet;
  stop(): void;
}

/** Reads the host's state once and follows its changes; outside the host nothing is ever quiet. */
export function watchNotificationQuiet(bridge: DesktopBridge = desktopBridge): QuietWatch {
  let state: NotificationQuiet = { pausedUntil: null, inhibited: false };
  let told = false;
  let stopped = false;
  let unlisten: (() => void) | null = null;
  void bridge
    .on('notifications:quiet', (next) => {
      told = true;
      state = readNotificationQuiet(next);
    })
    .then((stop) => (stopped ? stop() : (unlisten = stop)))
    .catch(() => undefined);
  void bridge
    .notificationQuiet()
    // An event heard meanwhile is newer than this answer.
    .then((answer) => {
      if (!told) state = answer;
    })
    .catch(() => undefined);
  return {
    current: () => state,
    stop() {
      stopped = true;
      unlisten?.();
    },
  };
}
