import { useEffect, useRef } from 'react';
import { desktopBridge, type HostEventName, type HostEvents } from './desktopBridge';

/**
 * Listens to a host event while the calling view is mounted. The handler
 * given last is the one called; a subscription that completes after the view
 * has gone is undone at once.
 */
export function useDesktopEvent<E extends HostEventName>(event: E, handler: (payload: HostEvents[E]) => void): void {
  const latest = useRef(handler);
  useEffect(() => {
    latest.current = handler;
  });

  useEffect(() => {
    let mounted = true;
    let unsubscribe: (() => void) | undefined;
    desktopBridge.on(event, (payload) => latest.current(payload)).then(
      (stop) => {
        if (mounted) unsubscribe = stop;
        else stop();
      },
      (error: unknown) => console.error(`could not listen to ${event}`, error),
    );
    return () => {
      mounted = false;
      unsubscribe?.();
    };
  }, [event]);
}
