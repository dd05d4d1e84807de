import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type Dispatch, type ReactNode, type SetStateAction } from 'react';
import { setUnreadTotal } from '../app/unreadTotal';
import { endpoints } from '../env/endpoints';
import { invokeHost } from '../env/host';
import { ACCESS_LOST, watchRealtime } from '../realtime';
import { ApiError } from '../transport/ApiError';
import { profile } from '../transport/catalogue';
import { endSession } from './endSession';
import { requestLogout } from './sessionCalls';
import { runSignOutTasks } from './signOutTasks';
import { withinTimeLimit } from './timeLimit';
import { tokenStore } from './tokenStore';
import type { SessionUser } from './user';

export interface SessionValue {
  /** The signed-in user, once loaded. */
  readonly user: SessionUser | null;
  /** True until the user has been loaded once (or there is no token). */
  readonly loading: boolean;
  /** Replaces the user record, e.g. after a profile change. */
  readonly setUser: Dispatch<SetStateAction<SessionUser | null>>;
  /** Signs the user out of this device. */
  readonly logout: () => Promise<void>;
  /** Set while the first load of the user keeps failing (the server out of reach at start). */
  readonly unreachable: Unreachable | null;
  /** Tries the first load again now instead of at the next attempt. */
  readonly retryNow: () => void;
}

export interface Unreachable {
  /** When the next attempt starts (ms since the epoch); null while one is on its way. */
  readonly nextAttemptAt: number | null;
}

const SessionContext = createContext<SessionValue | null>(null);

/** While the first load of the user keeps failing (server down at start), it is tried again this often. */
export const FIRST_LOAD_RETRY_MS = 5000;
/** A first load without an answer by then counts as failed (a network that hangs rather than refusing). */
export const FIRST_LOAD_LIMIT_MS = 10_000;

/** Each call made while signing out gets this long: a network that hangs must not keep the user signed in. */
export const LOGOUT_CALL_LIMIT_MS = 5000;

/** Explicit sign-out: push registrations, the unread count, the server, then the page — which goes whatever the calls do. */
export async function logout(): Promise<void> {
  await runSignOutTasks(LOGOUT_CALL_LIMIT_MS);
  setUnreadTotal(0);
  const token = tokenStore.get();
  await Promise.allSettled([
    withinTimeLimit(() => invokeHost('set_unread', { count: 0 }), LOGOUT_CALL_LIMIT_MS),
    token !== null ? withinTimeLimit((signal) => requestLogout(token, signal), LOGOUT_CALL_LIMIT_MS) : null,
  ]);
  endSession(endpoints.loginUrl);
}

/**
 * Loads the signed-in user and keeps the record fresh while the page lives.
 * Only a 401 ends the session (the transport does that); a network failure or
 * a server error keeps the last user, and the load is tried again at the next
 * wake-up: the page visible again, back online, resumed, or the event stream
 * reconnected.
 */
export function SessionProvider({ children }: { children?: ReactNode }) {
  const [user, setUser] = useState<SessionUser | null>(null);
  const [loading, setLoading] = useState(() => tokenStore.get() !== null);
  const [unreachable, setUnreachable] = useState<Unreachable | null>(null);
  const lastUser = useRef<SessionUser | null>(null);
  const inFlight = useRef(false);
  const mounted = useRef(true);
  const retryTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const load = useCallback(() => {
    if (tokenStore.get() === null || inFlight.current) return;
    inFlight.current = true;
    if (retryTimer.current !== null) clearTimeout(retryTimer.current);
    retryTimer.current = null;
    const first = lastUser.current === null;
    if (first) setUnreachable((shown) => (shown === null ? null : { nextAttemptAt: null }));
    (first ? withinTimeLimit(() => profile.me(), FIRST_LOAD_LIMIT_MS) : profile.me()).then(
      (record) => {
        inFlight.current = false;
        if (!mounted.current) return;
        lastUser.current = record;
        setUser(record);
        setLoading(false);
        setUnreachable(null);
      },
      (error: unknown) => {
        // A 401 has already ended the session; anything else is passing.
        inFlight.current = false;
        if (!mounted.current || lastUser.current !== null || (error instanceof ApiError && error.kind === 'unauthorized')) return;
        retryTimer.current = setTimeout(load, FIRST_LOAD_RETRY_MS);
        setUnreachable({ nextAttemptAt: Date.now() + FIRST_LOAD_RETRY_MS });
      },
    );
  }, []);

  useEffect(() => {
    mounted.current = true;
    load();
    return () => {
      mounted.current = false;
      if (retryTimer.current !== null) clearTimeout(retryTimer.current);
    };
  }, [load]);

  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState === 'visible') load();
    };
    const onPageShow = (event: PageTransitionEvent) => {
      if (!event.persisted) return;
      if (tokenStore.get() === null) endSession(endpoints.loginUrl);
      else load();
    };
    document.addEventListener('visibilitychange', onVisible);
    window.addEventListener('pageshow', onPageShow);
    window.addEventListener('online', load);
    window.addEventListener('zelvo:resume', load);
    return () => {
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('pageshow', onPageShow);
      window.removeEventListener('online', load);
      window.removeEventListener('zelvo:resume', load);
    };
  }, [load]);

  // The stream runs while someone is signed in; its reconnect means the server is back.
  useEffect(
    () =>
      watchRealtime((event) => {
        // A stream closed for lost access: the user record says what this user may open now.
        if (event.type === 'reconnected' || event.type === ACCESS_LOST) load();
      }),
    [load],
  );

  const value = useMemo(() => ({ user, loading, setUser, logout, unreachable, retryNow: load }), [user, loading, unreachable, load]);
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): SessionValue {
  const value = useContext(SessionContext);
  if (value === null) throw new Error('useSession must be used inside <SessionProvider>');
  return value;
}
