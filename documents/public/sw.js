// Service worker of the web client: it shows the chat server's web push
// messages, also while no page of the client is open, and opens the client at
// the pushed address when one is clicked. It caches nothing and leaves every
// request to the network.
self.addEventListener('install', () => {
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

/** The push's JSON object, or null for a push without data or with data that is no JSON object. */
function pushedObject(data) {
  if (!data) return null;
  try {
    const value = data.json();
    return typeof value === 'object' && value !== null && !Array.isArray(value) ? value : null;
  } catch {
    return null;
  }
}

const text = (value, fallback) => (typeof value === 'string' && value !== '' ? value : fallback);

self.addEventListener('push', (event) => {
  const pushed = pushedObject(event.data);
  if (pushed === null) return;
  event.waitUntil(
    self.registration.showNotification(text(pushed.title, 'Team Chat'), {
      body: text(pushed.body, 'New message'),
      icon: '/logo.png',
      badge: '/favicon.png',
      // A newer notification with the same tag replaces the older one.
      tag: text(pushed.tag, 'chat-message'),
      data: { url: text(pushed.url, '/') },
    }),
  );
});

/** The kept address, relative ones read against the client's origin. */
function absolute(url) {
  try {
    return new URL(url, self.location.origin).href;
  } catch {
    return new URL('/', self.location.origin).href;
  }
}

async function openClient(url) {
  const windows = await self.clients.matchAll({ type: 'window', includeUncontrolled: true });
  for (const client of windows) {
    if (!('focus' in client)) continue;
    // Navigating works for the pages this worker controls; focusing needs the click's permission.
    const shown = (await client.navigate(url).catch(() => null)) ?? client;
    await shown.focus().catch(() => undefined);
    return;
  }
  await self.clients.openWindow(url);
}

self.addEventListener('notificationclick', (event) => {
  event.notification.close();
  event.waitUntil(openClient(absolute(event.notification.data?.url ?? '/')));
});
