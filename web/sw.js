'use strict';
// Keeps the game's own files so that it starts without network, from the home screen too.
// The web export fills in the version and the content-hashed files; the feeds and pictures
// are not this worker's: the game keeps them in its own storage.
const VERSION = '/*VERSION*/';
const FILES = [/*PRECACHE*/];
const CACHE = 'jigsaw-' + VERSION;
const PAGE = new URL('./', self.registration.scope).href;
const KEPT = new Set([PAGE, ...FILES.map((f) => new URL(f, self.registration.scope).href)]);

self.addEventListener('install', (event) => {
  // The big files come from the browser's cache when the page has just loaded them.
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll([PAGE, ...FILES])).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith('jigsaw-') && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (request.mode === 'navigate' && url.href.startsWith(PAGE) && !url.pathname.split('/').pop().includes('.')) {
    // The page is asked for anew each time, so a new version arrives; without network the kept one serves.
    event.respondWith(
      fetch(request)
        .then((answer) => {
          if (answer.ok) caches.open(CACHE).then((cache) => cache.put(PAGE, answer.clone()));
          return answer;
        })
        .catch(() => caches.match(PAGE).then((kept) => kept || Response.error())));
    return;
  }
  if (!KEPT.has(url.href)) return;
  // A hashed name never changes its content: the kept copy is always right.
  event.respondWith(caches.match(url.href).then((kept) => kept || fetch(request)));
});
