import https, { type Agent } from 'node:https';
import { hostOf, nonPublicHost, publicLookup } from '../http/publicAddress.js';
import type { Db } from '../db/open.js';
import type { ChannelRow, MessageRecord } from './records.js';
import { webPush } from './webPushLibrary.js';

/** The server's VAPID identity: the key pair (base64url, raw) and a contact address for push services. */
export interface VapidKeys {
  publicKey: string;
  privateKey: string;
  subject: string;
}

export interface PushSenderOptions {
  db: Db;
  vapid: VapidKeys;
  /** Whether the user has an open event stream: they hear about the message there. */
  isConnected: (userId: string) => boolean;
  /** Whether the user may read the chat now (a member of a conversation can lose the module). */
  mayRead: (userId: string) => boolean;
  log: (line: string) => void;
  /** TLS settings for reaching push services (tests trust their own stand-in with it). */
  agent?: Agent;
  /** Lets pushes reach this machine and private networks: for tests whose push service runs here. Default false. */
  privateAddresses?: boolean;
}

export interface PushSender {
  /** Why a subscription's endpoint is refused (not https, or not a public host as written), or null. */
  endpointRefusal(endpoint: string): string | null;
  /** Pushes a new message to every recipient without an open event stream; returns at once. */
  messagePosted(channel: ChannelRow, recipientIds: Iterable<string>, message: MessageRecord): void;
  /** Resolves when every push started so far has been answered. */
  settled(): Promise<void>;
}

interface SubscriptionRow {
  endpoint: string;
  p256dh: string;
  auth: string;
}

const BODY_LIMIT = 140;
/** A push service keeps an undelivered message this long (seconds) while the browser is offline. */
const TIME_TO_LIVE_S = 24 * 60 * 60;
const SEND_TIMEOUT_MS = 15_000;

function shortened(text: string): string {
  return text.length <= BODY_LIMIT ? text : `${text.slice(0, BODY_LIMIT - 1)}…`;
}

function attachmentsText(count: number, photos: boolean): string {
  if (count === 0) return 'New message';
  const noun = photos ? 'photo' : 'file';
  return count === 1 ? `📎 Sent a ${noun}` : `📎 Sent ${count} ${noun}s`;
}

/** The pushed text: the sender (and group), the message shortened, or what it carries. */
export function pushPayload(channel: ChannelRow, message: MessageRecord): { title: string; body: string; url: string; tag: string } {
  const sender = message.author.fullName;
  const title = channel.type === 'GROUP' && channel.name ? `${sender} · ${channel.name}` : sender;
  const text = (message.body ?? '').replace(/\s+/g, ' ').trim();
  const count = message.attachments.length;
  const photos = count > 0 && message.attachments.every((attachment) => attachment.mimeType.startsWith('image/'));
  const body = text !== '' ? shortened(text) : attachmentsText(count, photos);
  // One notification per conversation: a newer message replaces the older one.
  return { title, body, url: `/?channel=${encodeURIComponent(channel.id)}`, tag: `chat-${channel.id}` };
}

export function createPushSender({ db, vapid, isConnected, mayRead, log, agent, privateAddresses = false }: PushSenderOptions): PushSender {
  const pending = new Set<Promise<void>>();
  // Each connection resolves the push service's name again and refuses what is not public: a
  // name accepted at subscription can point anywhere later.
  const publicAgent = privateAddresses ? agent : new https.Agent({ ...agent?.options, lookup: publicLookup });
  const endpointRefusal = (endpoint: string): string | null => {
    let url: URL;
    try {
      url = new URL(endpoint);
    } catch {
      return 'endpoint must be an https address.';
    }
    if (url.protocol !== 'https:') return 'endpoint must be an https address.';
    if (!privateAddresses && nonPublicHost(hostOf(url)) !== null) return 'endpoint must be on a public host.';
    return null;
  };
  const subscriptionsOf = db.prepare('SELECT endpoint, p256dh, auth FROM push_subscriptions WHERE user_id = ?');
  const remove = db.prepare('DELETE FROM push_subscriptions WHERE endpoint = ?');

  const send = async (subscription: SubscriptionRow, payload: string) => {
    const refusal = endpointRefusal(subscription.endpoint);
    if (refusal !== null) {
      log(`Web push to ${new URL(subscription.endpoint).origin} refused: ${refusal}`);
      return;
    }
    try {
      await webPush.sendNotification({ endpoint: subscription.endpoint, keys: { p256dh: subscription.p256dh, auth: subscription.auth } }, payload, {
        vapidDetails: vapid,
        TTL: TIME_TO_LIVE_S,
        timeout: SEND_TIMEOUT_MS,
        agent: publicAgent,
      });
    } catch (error) {
      const status = error instanceof webPush.WebPushError ? error.statusCode : null;
      // The browser dropped the subscription: it will never take a push again.
      if (status === 404 || status === 410) {
        remove.run(subscription.endpoint);
        return;
      }
      // The endpoint is a secret address; the log names only its service.
      log(`Web push to ${new URL(subscription.endpoint).origin} failed: ${status ?? (error as Error).message}`);
    }
  };

  return {
    endpointRefusal,
    messagePosted(channel, recipientIds, message) {
      // Written only when someone needs a push: usually every member has a stream open.
      let payload: string | undefined;
      for (const userId of new Set(recipientIds)) {
        if (userId === message.author.id || isConnected(userId)) continue;
        const subscriptions = subscriptionsOf.all(userId) as SubscriptionRow[];
        if (subscriptions.length === 0 || !mayRead(userId)) continue;
        for (const subscription of subscriptions) {
          payload ??= JSON.stringify(pushPayload(channel, message));
          const sending = send(subscription, payload);
          pending.add(sending);
          void sending.finally(() => pending.delete(sending));
        }
      }
    },
    async settled() {
      while (pending.size > 0) await Promise.all([...pending]);
    },
  };
}
