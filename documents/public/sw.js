// Service worker of the web client. It takes over at once and, for now, does
// nothing else: no caching, every request goes to the network as usual.
self.addEventListener('install', () => {
  self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});
