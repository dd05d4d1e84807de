import { desktopBridge, type NotificationOptions } from '../../core/desktop/desktopBridge';
import { isPanelVisible } from '../../core/desktop/panelVisible';
import { environment } from '../../core/env/environment';
import { readMessage, type RealtimeEvent, type StreamMessage } from '../../core/realtime/events';
import { openConversation } from '../conversations/openConversation';
import { unreadCounter } from '../conversations/unreadStore';
import { raiseDesktopNotification } from './desktopNotifications';
import type { NotificationFacts } from './notificationText';
import { soundPlayer } from './soundPlayer';
import { soundSettings } from './soundSettings';

// Decides, for each arriving message, whether the user hears and sees it:
// never for their own messages (sent from another device), for the
// conversation they are looking at, or while notifications keep quiet (paused,
// or the desktop's do-not-disturb: nothing is kept to be shown later);
// otherwise one desktop notification per conversation, replaced by each later
// message with their number, and at most one sound in a burst. A
// conversation read anywhere (its unread count back to 0) withdraws its
// notification.

/** A burst of messages within this time plays one sound. */
export const SOUND_GAP_MS = 1500;

/** Whether the user is looking at `channelId` right now. */
export function lookingAt(channelId: string): boolean {
  return (
    document.visibilityState === 'visible' && document.hasFocus() && isPanelVisible() && openConversation.get() === channelId
  );
}

/** The group name a notification carries: only for a named group the unread counter knows. */
export function groupNameOf(channelId: string): string | null {
  const channel = unreadCounter.channel(channelId);
  return channel?.type === 'GROUP' && channel.name ? channel.name : null;
}

export function notificationFacts(message: StreamMessage, groupName: string | null): NotificationFacts {
  const { attachments } = message;
  return {
    sender: message.author.fullName,
    groupName,
    body: message.body,
    attachmentCount: attachments.length,
    allImages: attachments.length > 0 && attachments.every((attachment) => attachment.mimeType.startsWith('image/')),
  };
}

export interface NotifierOptions {
  readonly selfId: string;
  readonly lookingAt?: (channelId: string) => boolean;
  readonly groupName?: (channelId: string) => string | null;
  /** Shows the notification (switch and permission permitting); a later one with the same tag replaces it. */
  readonly raise?: (facts: NotificationFacts, extra: Record<string, unknown>, options: NotificationOptions) => Promise<unknown>;
  /** Takes the notification with this tag away. */
  readonly withdraw?: (tag: string) => Promise<unknown>;
  /** Whether notifications keep quiet at this time. */
  readonly quiet?: (now: number) => boolean;
  /** Plays the chosen sound; resolves to whether it played. */
  readonly play?: () => Promise<boolean>;
  readonly now?: () => number;
}

export interface Notifier {
  /** Handles one realtime event; resolves once its notification and sound are settled. */
  handle(event: RealtimeEvent): Promise<void>;
  /** The conversations' unread counts were loaded again, by a load started at `startedAt` (undefined: a conversation no longer listed). */
  unreadLoaded(unreadOf: (channelId: string) => number | undefined, startedAt: number): void;
  /** Takes every notification away (signing out). */
  withdrawAll(): void;
}

/** The desktop's category for an arrived chat message. */
export const MESSAGE_CATEGORY = 'im.received';

const withdrawShown = (tag: string) => desktopBridge.withdrawNotification(tag);

const playChosen = () => {
  const { soundId, volume } = soundSettings.get();
  return soundPlayer.play(soundId, volume);
};

export function createNotifier({
  selfId,
  lookingAt: looking = lookingAt,
  groupName = groupNameOf,
  raise = (facts, extra, options) => raiseDesktopNotification(facts, extra, desktopBridge, environment.isDesktop, options),
  play = playChosen,
  now = Date.now,
  withdraw = withdrawShown,
  quiet = () => false,
}: NotifierOptions): Notifier {
  let lastSound = 0;
  let soundStarting = false;
  // The conversations with a notification up: how many messages it stands
  // for, and when the newest was heard. Only a load started after that saw
  // the message at the server; an earlier one's 0 must not withdraw it.
  const shown = new Map<string, { count: number; heardAt: number }>();

  const maybePlay = async () => {
    // A sound still waiting for the audio output counts as the burst's sound.
    if (soundStarting || (lastSound !== 0 && now() - lastSound < SOUND_GAP_MS)) return;
    soundStarting = true;
    try {
      if (await play()) lastSound = now();
    } catch {
      // Audio failures are silent.
    } finally {
      soundStarting = false;
    }
  };

  return {
    async handle(event) {
      if (event.type !== 'message') return;
      const message = readMessage(event.data);
      if (message === null || message.author.id === selfId || looking(message.channelId) || quiet(now())) return;
      const { channelId } = message;
      const count = (shown.get(channelId)?.count ?? 0) + 1;
      shown.set(channelId, { count, heardAt: now() });
      const facts = { ...notificationFacts(message, groupName(channelId)), count };
      const raised = raise(facts, { channelId }, { tag: channelId, category: MESSAGE_CATEGORY }).catch(() => undefined);
      await Promise.all([raised, maybePlay()]);
    },
    unreadLoaded(unreadOf, startedAt) {
      for (const [channelId, { heardAt }] of shown) {
        if (startedAt > heardAt && (unreadOf(channelId) ?? 0) === 0) {
          shown.delete(channelId);
          void withdraw(channelId).catch(() => undefined);
        }
      }
    },
    withdrawAll() {
      for (const channelId of [...shown.keys()]) void withdraw(channelId).catch(() => undefined);
      shown.clear();
    },
  };
}
