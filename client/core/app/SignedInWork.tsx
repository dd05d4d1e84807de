import type { ReactNode } from 'react';
import { useSession } from '../session/SessionProvider';
import { hasTeamChat } from '../session/user';

/**
 * Work that lives exactly as long as a signed-in session with the chat module:
 * mounted once the user is known, kept across re-fetches of the user and
 * every route (the sign-in page included), gone when the page signs out.
 */
export function SignedInWork({ children }: { children?: ReactNode }) {
  const { user } = useSession();
  if (user === null || !hasTeamChat(user)) return null;
  return <>{children}</>;
}
