import { push } from '../../core/transport/catalogue';

// Web push in a browser: the service worker at /sw.js holds the subscription
// and shows what the server pushes, even with no page of the client open.

export type WebPushState = 'unsupported' | 'denied' | 'subscribed' | 'unsubscribed';

const WORKER_URL = '/sw.js';

export function webPushSupported(): boolean {
  return 'serviceWorker' in navigator && 'PushManager' in window && 'Notification' in window;
}

/** The public key as the Push API wants it: base64url text into bytes. */
export function decodeBase64Url(text: string): Uint8Array<ArrayBuffer> {
  const padded = text.padEnd(Math.ceil(text.length / 4) * 4, '=').replace(/-/g, '+').replace(/_/g, '/');
  const binary = atob(padded);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function currentSubscription(): Promise<PushSubscription | null> {
  const registration = await navigator.serviceWorker.getRegistration(WORKER_URL);
  return (await registration?.pushManager.getSubscription()) ?? null;
}

export async function webPushState(): Promise<WebPushState> {
  if (!webPushSupported()) return 'unsupported';
  if (Notification.permission === 'denied') return 'denied';
  return (await currentSubscription()) !== null ? 'subscribed' : 'unsubscribed';
}

/** Subscribes this browser and registers the subscription with the server; fails with a text for the user. */
export async function enableWebPush(): Promise<void> {
  if (!webPushSupported()) throw new Error('This browser doesn’t support notifications.');
  if ((await Notification.requestPermission()) !== 'granted') throw new Error('Notification permission was denied.');
  const registered = await navigator.serviceWorker.register(WORKER_URL);
  if (!registered) throw new Error('Could not register the notification service worker.');
  const registration = await navigator.serviceWorker.ready;
  const { publicKey } = await push.vapidPublicKey();
  const subscription = await registration.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: decodeBase64Url(publicKey) });
  await push.subscribe(subscription.toJSON() as Record<string, unknown>);
}

/** Ends this browser's subscription, then tells the server (its answer does not matter). */
export async function disableWebPush(): Promise<void> {
  const subscription = await currentSubscription();
  if (subscription === null) return;
  await subscription.unsubscribe();
  await push.unsubscribe(subscription.endpoint).catch(() => undefined);
}
