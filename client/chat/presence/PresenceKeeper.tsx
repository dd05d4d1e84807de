import { useEffect, useRef } from 'react';
import { desktopBridge } from '../../core/desktop/desktopBridge';
import { environment } from '../../core/env/environment';
import { useRealtime } from '../../core/realtime';
import { useSession } from '../../core/session/SessionProvider';
import { presence as presenceCalls } from '../../core/transport/catalogue';
import { usePresenceCapabilities } from './capabilities';
import { watchIdle, type IdleWatch } from './idleWatch';
import { isPresence, presenceStore } from './presenceStore';

const loadStates = () =>
  presenceCalls.states().then(presenceStore.replace, () => {
    // Kept as they were; the next reconnection loads them again.
  });

function KeeperFor({ userId }: { userId: string }) {
  const offered = usePresenceCapabilities().presence;
  const idle = useRef<IdleWatch | null>(null);

  useEffect(() => {
    if (!offered) return undefined;
    void loadStates();
    const tell = (away: boolean) => void presenceCalls.setAway(away).catch(() => undefined);
    idle.current = watchIdle(tell, { desktopIdle: environment.isDesktop ? desktopBridge.collectActivity : null });
    return () => {
      idle.current?.stop();
      idle.current = null;
      presenceStore.clear();
    };
  }, [offered, userId]);

  useRealtime((event) => {
    if (!offered) return;
    if (event.type === 'presence') {
      const { userId: changed, state } = (event.data ?? {}) as Record<string, unknown>;
      if (typeof changed === 'string' && isPresence(state)) presenceStore.set(changed, state);
    } else if (event.type === 'reconnected') {
      void loadStates();
      // A new stream starts out active at the server.
      if (idle.current?.away() === true) void presenceCalls.setAway(true).catch(() => undefined);
    }
  });
  return null;
}

/**
 * Keeps the presence of the people the user shares conversations with, and tells the server when
 * the user goes idle and comes back, on every page while signed in; nothing where the server
 * offers no presence.
 */
export function PresenceKeeper() {
  const { user } = useSession();
  return user === null ? null : <KeeperFor userId={user.id} />;
}
