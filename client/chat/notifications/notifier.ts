import { isPanelVisible } from '../../core/desktop/panelVisible';
import { readMessage, type RealtimeEvent, type StreamMessage } from '../../core/realtime/events';
import { openConversation } from '../conversations/openConversation';
import { unreadCounter } from '../conversations/unreadStore';
import { raiseDesktopNotification } from './desktopNotifications';
import type { NotificationFacts } from './notificationText';
import { soundPlayer } from './soundPlayer';
import { soundSettings } from './soundSettings';

// Decides, for each arriving message, whether the user hears and sees it:
// never for their own messages (sent from another device) or for the
// conversation they are looking at; otherwise a desktop notification for every
// message and at most one sound in a burst.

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
  /** Shows the notification (switch and permission permitting). */
  readonly raise?: (facts: NotificationFacts, extra: Record<string, unknown>) => Promise<unknown>;
  /** Plays the chosen sound; resolves to whether it played. */
  readonly play?: () => Promise<boolean>;
  readonly now?: () => number;
}

export interface Notifier {
  /** Handles one realtime event; resolves once its notification and sound are settled. */
  handle(event: RealtimeEvent): Promise<void>;
}

const playChosen = () => {
  const { soundId, volume } = soundSettings.get();
  return soundPlayer.play(soundId, volume);
};

export function createNotifier({
  selfId,
  lookingAt: looking = lookingAt,
  groupName = groupNameOf,
  raise = raiseDesktopNotification,
  play = playChosen,
  now = Date.now,
}: NotifierOptions): Notifier {
  let lastSound = 0;
  let soundStarting = false;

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
      if (message === null || message.author.id === selfId || looking(message.channelId)) return;
      const shown = raise(notificationFacts(message, groupName(message.channelId)), { channelId: message.channelId }).catch(() => undefined);
      await Promise.all([shown, maybePlay()]);
    },
  };
}
