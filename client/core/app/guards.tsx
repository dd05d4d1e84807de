import { useEffect, type ReactNode } from 'react';
import { Navigate } from 'react-router';
import { pageNavigation } from '../env/navigation';
import { useSession } from '../session/SessionProvider';
import { signInAddress } from '../session/signInHandOff';
import { isSsoProbeUnderway } from '../session/webEntry';
import { hasTeamChat, isAdmin, type SessionUser } from '../session/user';
import { PageSpinner } from '../ui/Spinner';
import { ModuleUnavailable } from './ModuleUnavailable';
import { ServerUnreachable } from './ServerUnreachable';

interface GuardProps {
  /** Only admins may stay; everyone else is sent to the start page. */
  readonly adminOnly?: boolean;
  /** What a signed-in user with Team Chat sees. */
  readonly children: (user: SessionUser) => ReactNode;
}

/**
 * The signed-in part of the client. Without a session the page leaves for
 * the sign-in address; while the user loads a spinner shows.
 */
export function Guard({ adminOnly = false, children }: GuardProps) {
  const { user, loading, unreachable, retryNow } = useSession();
  const signedOut = !loading && user === null && !isSsoProbeUnderway();

  useEffect(() => {
    if (signedOut) pageNavigation.assign(signInAddress());
  }, [signedOut]);

  if (adminOnly && user !== null && !isAdmin(user)) return <Navigate to="/" replace />;
  if (loading && unreachable !== null) return <ServerUnreachable unreachable={unreachable} onRetry={retryNow} />;
  if (loading || user === null) return <PageSpinner />;
  if (!hasTeamChat(user)) return <ModuleUnavailable />;
  return <>{children(user)}</>;
}

export function RequireAuth({ children }: { children: (user: SessionUser) => ReactNode }) {
  return <Guard>{children}</Guard>;
}

export function RequireAdmin({ children }: { children: (user: SessionUser) => ReactNode }) {
  return <Guard adminOnly>{children}</Guard>;
}
