import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router';
import { useDesktopEvent } from '../../core/desktop/useDesktopEvent';
import { environment } from '../../core/env/environment';
import { subscribeRealtime } from '../../core/realtime';
import { useSession } from '../../core/session/SessionProvider';
import { onSignOut } from '../../core/session/signOutTasks';
import { unreadCounter } from '../conversations/unreadStore';
import { outboxFor } from '../outbox/userOutbox';
import { ensurePermission } from './desktopNotifications';
import { isQuiet, watchNotificationQuiet } from './notificationQuiet';
import { createNotifier } from './notifier';
import { wakeSoundOnActivity } from './soundPlayer';
import { startSoundSync } from './soundSync';
import { disableWebPush } from './webPush';

/**
 * The notifier and the sound sync, from sign-in to sign-out on every page:
 * sounds and desktop notifications for arriving messages (quiet while the host
 * says so), one per conversation and withdrawn once it is read, the sound
 * choice kept with the account, a clicked notification opening its
 * conversation and an inline reply sent through the outbox.
 */
export function Notifications() {
  const { user } = useSession();
  const userId = user?.id ?? null;
  const userNow = useRef(user);
  userNow.current = user;
  const navigate = useNavigate();

  useEffect(() => {
    if (userId === null) return undefined;
    const quiet = watchNotificationQuiet();
    const notifier = createNotifier({ selfId: userId, quiet: (now) => isQuiet(quiet.current(), now) });
    const stopListening = subscribeRealtime((event) => void notifier.handle(event));
    const stopLoads = unreadCounter.onLoaded((startedAt) => notifier.unreadLoaded((id) => unreadCounter.channel(id)?.unreadCount, startedAt));
    const stopSync = userNow.current ? startSoundSync(userNow.current) : () => undefined;
    void ensurePermission();
    return () => {
      stopListening();
      stopLoads();
      stopSync();
      quiet.stop();
      notifier.withdrawAll();
    };
  }, [userId]);

  useEffect(() => wakeSoundOnActivity(), []);

  // A browser's push subscription ends with the session on this device.
  useEffect(() => (environment.mode === 'web' ? onSignOut(() => disableWebPush().catch(() => undefined)) : undefined), []);

  // The host has opened the panel for a clicked notification: show its conversation.
  useDesktopEvent('notification:action', ({ extra }) => {
    const channelId = extra?.channelId;
    if (typeof channelId !== 'string' || channelId === '') return;
    window.dispatchEvent(new CustomEvent('zelvo:open-channel', { detail: channelId }));
    void navigate('/');
  });

  // Typed into a notification's inline reply: sent to its conversation like any message.
  useDesktopEvent('notification:reply', ({ extra, text }) => {
    const channelId = extra?.channelId;
    if (userId === null || typeof channelId !== 'string' || channelId === '' || typeof text !== 'string' || text.trim() === '') return;
    outboxFor(userId).send(channelId, text, []);
  });

  return null;
}
