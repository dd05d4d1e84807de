import type { Agent } from 'node:https';
// @ts-expect-error -- the package ships no types; the part this server uses is typed below
import * as library from 'web-push';

export interface PushSubscriptionKeys {
  endpoint: string;
  keys: { p256dh: string; auth: string };
}

export interface PushRequestOptions {
  vapidDetails: { subject: string; publicKey: string; privateKey: string };
  TTL?: number;
  timeout?: number;
  agent?: Agent;
}

interface WebPushLibrary {
  sendNotification(subscription: PushSubscriptionKeys, payload: string, options: PushRequestOptions): Promise<{ statusCode: number }>;
  WebPushError: new (...args: never[]) => Error & { statusCode: number };
}

/** The web-push package: RFC 8291 encryption and VAPID signing, sent over https. */
export const webPush = library as WebPushLibrary;
