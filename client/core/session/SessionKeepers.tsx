import { useEffect } from 'react';
import { useLocation } from 'react-router';
import { sendHeartbeat, sendPageView } from './sessionCalls';
import { isUsableToken } from './token';
import { checkTokenRefresh } from './tokenRefresher';
import { tokenStore } from './tokenStore';

export const HEARTBEAT_INTERVAL_MS = 30_000;
export const REFRESH_CHECK_INTERVAL_MS = 3_600_000;

/**
 * The session's background work for the life of the page, signed in or not:
 * the page-view log, the presence heartbeat and the daily token renewal.
 */
export function SessionKeepers() {
  const { pathname } = useLocation();

  useEffect(() => {
    sendPageView(pathname);
  }, [pathname]);

  useEffect(() => {
    const beat = () => {
      const token = tokenStore.get();
      if (isUsableToken(token)) sendHeartbeat(token);
    };
    beat();
    const timer = setInterval(beat, HEARTBEAT_INTERVAL_MS);
    return () => clearInterval(timer);
  }, []);

  useEffect(() => {
    const check = () => void checkTokenRefresh();
    const onVisible = () => {
      if (document.visibilityState === 'visible') check();
    };
    check();
    const timer = setInterval(check, REFRESH_CHECK_INTERVAL_MS);
    document.addEventListener('visibilitychange', onVisible);
    window.addEventListener('online', check);
    return () => {
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('online', check);
    };
  }, []);

  return null;
}
