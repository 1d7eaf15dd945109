'use strict';
// Keeps the game playable with the network gone: the page, the game and its asset bundle are cached
// when the worker installs and answered from the cache first. A new build has a new version, so its
// worker caches the new files and drops the old ones.
const kVersion = '@WB_BUILD_VERSION@';
const kCache = 'waybound-' + kVersion;
const kFiles = ['./', 'index.html', 'page.js', 'waybound.js', 'waybound.wasm', 'waybound.data',
                'manifest.webmanifest', 'icon-192.png', 'icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(kFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('waybound-') && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(kCache).then((cache) =>
    cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request))));
});
