// The service worker: keeps every file of this version of the game in a
// cache named after it, so that a later visit plays without the network.
// The build writes the version (a hash of the files' contents) and the list
// (stamp.mjs); a new version is a new script, which the browser installs on
// the next visit: it fetches the new files into a cache of its own, and
// takes over (dropping the other versions' caches) once no page of the old
// version is open, so that a running game never gets a file of another
// version. The visit after that plays the new version.
'use strict';
const VERSION = '@VERSION@';
const FILES = /*@FILES@*/ [];
const CACHE = 'sumibara-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(['./'].concat(FILES))));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names
      .filter((n) => n.startsWith('sumibara-') && n !== CACHE)
      .map((n) => caches.delete(n)))));
});

// This version's files from its cache (the page's query, such as
// ?editcontext=0, names the same file); anything else from the network.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((hit) => hit || fetch(request)));
});
