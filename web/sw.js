'use strict';
// Keeps the game playable with the network gone: the page, the game and its asset bundle are cached
// when the worker installs and answered from the cache first. Each file is checked against the size
// and SHA-256 the build wrote here before it is kept, so an error page, a body cut short or an old file
// from some cache on the way is never kept. A new build has a new worker (this file changes with every
// build); once it has every file, it takes over, and the next start of the page runs the new build.
const kVersion = '@WB_BUILD_VERSION@';
const kFiles = JSON.parse('@WB_BUILD_FILES@');
const kCache = 'waybound-' + kVersion;
const kTypes = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
                 '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png' };

function typeOf(url) {
  const name = new URL(url, self.location.href).pathname;
  const dot = name.lastIndexOf('.');
  return name.endsWith('/') ? kTypes['.html'] : kTypes[name.slice(dot)] || 'application/octet-stream';
}

async function sha256(buffer) {
  const digest = await crypto.subtle.digest('SHA-256', buffer);
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}

// The file as the build made it, or why not. The first ask lets the browser's cache revalidate (a file
// it has already costs no bytes); a mismatch asks the server again past every cache.
async function fetchChecked(file) {
  let why = '';
  for (const mode of ['no-cache', 'reload']) {
    try {
      const response = await fetch(file.url, { cache: mode });
      if (!response.ok) {
        why = 'the server answered ' + response.status;
        continue;
      }
      const body = await response.arrayBuffer();
      if (body.byteLength !== file.size) {
        why = body.byteLength + ' of ' + file.size + ' bytes';
        continue;
      }
      if ((await sha256(body)) !== file.sha256) {
        why = 'its content is not this build\'s';
        continue;
      }
      return body;
    } catch (e) {
      why = e.message;
    }
  }
  throw new Error(file.url + ': ' + why);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const bodies = await Promise.all(kFiles.map(fetchChecked));
    const cache = await caches.open(kCache);
    await Promise.all(kFiles.map((file, i) => cache.put(file.url, new Response(bodies[i], {
      headers: { 'Content-Type': typeOf(file.url), 'Content-Length': String(file.size) },
    }))));
    await self.skipWaiting();
  })().catch(async (e) => {
    // Nothing half kept: the next start tries again.
    await caches.delete(kCache);
    throw e;
  }));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('waybound-') && n !== kCache).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== self.location.origin) return;
  // The page's address may carry options (?arg=...): the page is the same.
  const page = request.mode === 'navigate' && (url.pathname.endsWith('/') || url.pathname.endsWith('/index.html'));
  const key = page ? url.origin + url.pathname : request.url;
  event.respondWith(caches.open(kCache).then((cache) => cache.match(key)).then((hit) => hit || fetch(request)));
});
