// The page's service worker: it keeps the page's files, so that a visitor
// who loaded the page once opens it again without a network. Cache first:
// the files of one build never change, and a new build brings a new worker
// (its version below is the files' hash), which keeps the new files and
// lets the old ones go.
'use strict';

// vyx-pack --site adds its document to these two lines: to the version, the
// document's hash, and to the files, the document.
const kVersion = '@VERSION@';
const kFiles = [@FILES@];
const kCache = 'vyx-' + kVersion;

// The new build's files come from the server, past the browser's HTTP
// cache, which may still hold the old build's and take them as fresh.
self.addEventListener('install', (event) => {
  const requests = ['./', ...kFiles].map((name) => new Request(name, {cache: 'reload'}));
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(requests))
                      .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
                      .then((names) => Promise.all(names.filter((name) => name !== kCache)
                                                        .map((name) => caches.delete(name))))
                      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(kCache).then((cache) => cache.match(event.request, {
    ignoreSearch: true,
  })).then((kept) => kept || fetch(event.request)));
});
