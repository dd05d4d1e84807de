// A push delivered to the client's service worker (through the debugging
// protocol, as the browser's push service would) shows a notification; its
// click brings the open client to the pushed address, and the chat page opens
// the conversation named by `?channel=`.
import type { BrowserContext, CDPSession, Page, Worker } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { signInPeer, signInTab } from './chatExchange';
import { startWebSetting, type WebSetting } from './harness';

interface Shown {
  title: string;
  body: string;
  tag: string;
  icon: string;
  badge: string;
  url: unknown;
}

describe('web push in the service worker', () => {
  let setting: WebSetting;
  let context: BrowserContext;
  let tab: Page;
  let worker: Worker;
  let devtools: CDPSession;
  let registrationId: string;
  let direct: string;

  // Script texts: these run in the worker, whose globals the page's types do not know.
  const shown = () =>
    worker.evaluate<Shown[]>(
      'self.registration.getNotifications().then((list) => list.map((n) => ({ title: n.title, body: n.body, tag: n.tag, icon: n.icon, badge: n.badge, url: n.data?.url })))',
    );
  const deliver = (data: string) => devtools.send('ServiceWorker.deliverPushMessage', { origin: setting.clientUrl, registrationId, data });
  const closeAll = () => worker.evaluate('self.registration.getNotifications().then((list) => list.forEach((n) => n.close()))');

  beforeAll(async () => {
    setting = await startWebSetting();
    const priya = await signInPeer(setting.apiUrl, 'priya@lumen.example', (email) => setting.signInCode(email));
    const channels = await priya.call<{ id: string; type: string; members: { fullName: string }[] }[]>('GET', '/api/chat/channels');
    direct = channels.find((channel) => channel.type === 'DIRECT' && channel.members.some((member) => member.fullName === 'Marcus Lee'))!.id;
    for (const tour of ['team-chat', 'chat-page']) await priya.call('POST', `/auth/me/tours/${tour}/complete`, {});

    context = await setting.browser.newContext();
    await context.grantPermissions(['notifications'], { origin: setting.clientUrl });
    tab = await context.newPage();
    await signInTab(tab, setting.clientUrl, setting.webAppUrl, 'priya@lumen.example', (email) => setting.signInCode(email));
    await tab.getByRole('button', { name: /^General/ }).click();

    devtools = await context.newCDPSession(tab);
    const registered = new Promise<string>((resolve) =>
      devtools.on('ServiceWorker.workerRegistrationUpdated', ({ registrations }) => {
        const ours = registrations.find((registration) => registration.scopeURL === `${setting.clientUrl}/` && !registration.isDeleted);
        if (ours) resolve(ours.registrationId);
      }),
    );
    await devtools.send('ServiceWorker.enable');
    // The worker the client registers when the user enables notifications.
    const [workerStarted] = await Promise.all([
      context.waitForEvent('serviceworker'),
      tab.evaluate(async () => {
        await navigator.serviceWorker.register('/sw.js');
        await navigator.serviceWorker.ready;
      }),
    ]);
    worker = workerStarted;
    registrationId = await registered;
  }, 180_000);
  afterAll(async () => {
    await context?.close();
    await setting?.close();
  });

  it.each<[string, string, Shown[]]>([
    ['data that is not JSON shows nothing', 'not json', []],
    ['a JSON array shows nothing', '["Marcus"]', []],
    ['an empty object shows the defaults', '{}', [{ title: 'Team Chat', body: 'New message', tag: 'chat-message', icon: '/logo.png', badge: '/favicon.png', url: '/' }]],
  ])('%s', async (_case, data, expected) => {
    await deliver(data);
    // A push of the full form after it marks that the first has been handled.
    await deliver(JSON.stringify({ title: 'marker', tag: 'marker' }));
    await expect.poll(async () => (await shown()).some((notification) => notification.title === 'marker')).toBe(true);
    const withoutMarker = (await shown()).filter((notification) => notification.title !== 'marker');
    expect(withoutMarker.map((n) => ({ ...n, icon: new URL(n.icon).pathname, badge: new URL(n.badge).pathname }))).toEqual(expected);
    await closeAll();
  });

  it('shows the pushed message, and its click opens the client on the conversation', async () => {
    await deliver(JSON.stringify({ title: 'Marcus Lee', body: 'Lunch at 12:30?', url: `/?channel=${direct}`, tag: `chat-${direct}` }));
    await expect.poll(async () => (await shown()).map(({ title, body, tag, url }) => ({ title, body, tag, url }))).toEqual([
      { title: 'Marcus Lee', body: 'Lunch at 12:30?', tag: `chat-${direct}`, url: `/?channel=${direct}` },
    ]);
    // The platform's click on the notification, as the browser dispatches it into the worker.
    await worker.evaluate(
      "self.registration.getNotifications().then(([notification]) => self.dispatchEvent(new NotificationEvent('notificationclick', { notification })))",
    );
    await tab.waitForURL(`${setting.clientUrl}/?channel=${direct}`);
    await expect.poll(() => tab.locator('main section[aria-label]').getAttribute('aria-label')).toBe('Marcus Lee');
    // The click closes the notification; the list the browser keeps says so a moment later.
    await expect.poll(() => shown()).toEqual([]);
  });
});
