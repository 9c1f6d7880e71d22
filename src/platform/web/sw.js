// The service worker: keeps one build of the game for offline play. The site build fills in
// the build's name and its files. A build's files live in a cache of their own; a new build
// fills its cache beside the old one, takes over only when no page of the old one is open (or
// when a starting page asks it to, before it runs anything), and then drops the old cache.
'use strict';
const kBuild = '@BUILD@';
const kFiles = @FILES@;
const kCache = `dotweave-${kBuild}`;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // The page put what it downloaded in this cache already; only the rest is fetched.
    await Promise.all(kFiles.map(async (file) => {
      if (!(await cache.match(file))) {
        const response = await fetch(file, {cache: 'no-cache'});
        if (!response.ok) {
          throw new Error(`${file}: HTTP ${response.status}`);
        }
        // A page of another build (a host part-way through an upload) is not kept: the
        // install fails and is tried again on a later visit.
        if (file === 'index.html' && !(await response.clone().text()).includes(kBuild)) {
          throw new Error('index.html is not of this build');
        }
        await cache.put(file, response);
      }
    }));
  })());
});

// A starting page asks the waiting worker to take over, and the controlling one its build.
self.addEventListener('message', (event) => {
  if (event.data === 'activate') {
    event.waitUntil(self.skipWaiting());
  } else if (event.data === 'build' && event.ports[0]) {
    event.ports[0].postMessage(kBuild);
  }
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('dotweave-') && name !== kCache) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

// The build's own files come from its cache (the page for every address of it, whatever the
// query); anything else goes to the network as usual.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) {
    return;
  }
  event.respondWith((async () => {
    const cache = await caches.open(kCache);
    const key = request.mode === 'navigate' ? 'index.html' : request;
    const kept = await cache.match(key, {ignoreSearch: true});
    return kept || fetch(request);
  })());
});
