import { createContext, useCallback, useContext, useEffect, useMemo, useState, type Dispatch, type ReactNode, type SetStateAction } from 'react';
import { setUnreadTotal } from '../app/unreadTotal';
import { endpoints } from '../env/endpoints';
import { invokeHost } from '../env/host';
import { ApiError } from '../transport/ApiError';
import { profile } from '../transport/catalogue';
import { endSession } from './endSession';
import { requestLogout } from './sessionCalls';
import { runSignOutTasks } from './signOutTasks';
import { tokenStore } from './tokenStore';
import type { SessionUser } from './user';

export interface SessionValue {
  /** The signed-in user, once loaded. */
  readonly user: SessionUser | null;
  /** True until the first load of the user has settled. */
  readonly loading: boolean;
  /** Replaces the user record, e.g. after a profile change. */
  readonly setUser: Dispatch<SetStateAction<SessionUser | null>>;
  /** Signs the user out of this device. */
  readonly logout: () => Promise<void>;
}

const SessionContext = createContext<SessionValue | null>(null);

/** Loading the user failed: the session is over. A 401 has already ended it. */
function sessionLost(error: unknown): void {
  if (error instanceof ApiError && error.kind === 'unauthorized') return;
  endSession(endpoints.loginUrl);
}

/** Explicit sign-out: push registrations, the unread count, the server, then the page. */
export async function logout(): Promise<void> {
  await runSignOutTasks();
  setUnreadTotal(0);
  await invokeHost('set_unread', { count: 0 }).catch(() => undefined);
  const token = tokenStore.get();
  if (token !== null) await requestLogout(token);
  endSession(endpoints.loginUrl);
}

/** Loads the signed-in user and keeps the record fresh while the page lives. */
export function SessionProvider({ children }: { children?: ReactNode }) {
  const [user, setUser] = useState<SessionUser | null>(null);
  const [loading, setLoading] = useState(() => tokenStore.get() !== null);

  const reload = useCallback(() => {
    profile.me().then(setUser, sessionLost);
  }, []);

  useEffect(() => {
    if (tokenStore.get() === null) return;
    let current = true;
    profile
      .me()
      .then(
        (record) => {
          if (current) setUser(record);
        },
        sessionLost,
      )
      .finally(() => {
        if (current) setLoading(false);
      });
    return () => {
      current = false;
    };
  }, []);

  useEffect(() => {
    const onVisible = () => {
      if (document.visibilityState === 'visible' && tokenStore.get() !== null) reload();
    };
    const onPageShow = (event: PageTransitionEvent) => {
      if (!event.persisted) return;
      if (tokenStore.get() === null) endSession(endpoints.loginUrl);
      else reload();
    };
    document.addEventListener('visibilitychange', onVisible);
    window.addEventListener('pageshow', onPageShow);
    return () => {
      document.removeEventListener('visibilitychange', onVisible);
      window.removeEventListener('pageshow', onPageShow);
    };
  }, [reload]);

  const value = useMemo(() => ({ user, loading, setUser, logout }), [user, loading]);
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useSession(): SessionValue {
  const value = useContext(SessionContext);
  if (value === null) throw new Error('useSession must be used inside <SessionProvider>');
  return value;
}
