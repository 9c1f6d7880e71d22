// The service worker: keeps one build of the game for offline play. The site build fills in
// the build's name and its files, each with the hash of its content (the same hash that names a
// hashed file). A build's files live in a cache of their own; a new build fills its cache beside
// the old one, takes over only when no page of the old one is open (or when a starting page asks
// it to, before it runs anything), and then drops the old cache.
//
// Every file is checked against its hash before it is kept and before it is served: a damaged
// copy is dropped and fetched again, so one bad byte on the disk never stops the site for good.
'use strict';
const kBuild = '@BUILD@';
const kFiles = @FILES@;  // file name -> first 12 hex digits of the SHA-256 of its plain bytes
// The game's own folder: its caches carry it, so that another copy of the game elsewhere on
// the same host keeps its own.
const kStart = new URL('./', self.location).href;
const kPage = new URL('index.html', kStart).href;
const kCachePrefix = `dotweave:${new URL(kStart).pathname}:`;
const kCache = kCachePrefix + kBuild;

// The bytes of a response as the game reads them: our files travel gzip-compressed, unless a
// host unpacked them on the way.
async function plainBytes(response) {
  const bytes = new Uint8Array(await response.arrayBuffer());
  if (bytes.length >= 2 && bytes[0] === 0x1f && bytes[1] === 0x8b) {
    const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(unpacked).arrayBuffer());
  }
  return bytes;
}

// Whether a response holds exactly the file of this build (the response itself stays unread).
async function sound(file, response) {
  try {
    const digest = new Uint8Array(
        await crypto.subtle.digest('SHA-256', await plainBytes(response.clone())));
    const hex = Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
    return hex.slice(0, 12) === kFiles[file];
  } catch (error) {
    return false;  // a body cut short, or a gzip stream that does not end
  }
}

// The file from the network, checked; a wrong copy is asked for once more past every cache.
async function fetchSound(file) {
  for (const mode of ['no-cache', 'reload']) {
    const response = await fetch(file, {cache: mode});
    if (!response.ok) {
      throw new Error(`${file}: HTTP ${response.status}`);
    }
    if (await sound(file, response)) {
      return response;
    }
    console.log(`DotWeave: ${file} from the network does not match its hash`);
  }
  throw new Error(`${file} does not match its hash`);
}

// A sound copy kept by an earlier build of this game: an update fetches only what is new.
async function keptEarlier(file) {
  for (const name of await caches.keys()) {
    if (name.startsWith(kCachePrefix) && name !== kCache) {
      const kept = await (await caches.open(name)).match(file);
      if (kept && await sound(file, kept)) {
        return kept;
      }
    }
  }
  return null;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(kCache);
    // The page put what it downloaded in this cache already; only the rest is fetched.
    await Promise.all(Object.keys(kFiles).map(async (file) => {
      const kept = await cache.match(file);
      if (kept && await sound(file, kept)) {
        return;
      }
      const response = (await keptEarlier(file)) || (await fetchSound(file));
      // A page of another build (a host part-way through an upload) is not kept: the
      // install fails and is tried again on a later visit.
      if (file === 'index.html' && !(await response.clone().text()).includes(kBuild)) {
        throw new Error('index.html is not of this build');
      }
      await cache.put(file, response);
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
      if (name.startsWith(kCachePrefix) && name !== kCache) {
        await caches.delete(name);
      }
    }
    await self.clients.claim();
  })());
});

// The build's file for a request, or null: the page answers only at the game's own start
// address and at index.html (whatever the query); any other page of the site, and anything
// not of this build, goes to the network as if there were no worker.
function fileOf(request) {
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  if (url.href === kStart || url.href === kPage) {
    return 'index.html';
  }
  if (request.mode !== 'navigate' && url.href.startsWith(kStart)) {
    const name = url.href.slice(kStart.length);
    if (Object.prototype.hasOwnProperty.call(kFiles, name)) {
      return name;
    }
  }
  return null;
}

async function serve(file) {
  const cache = await caches.open(kCache);
  const kept = await cache.match(file);
  if (kept && await sound(file, kept)) {
    return kept;
  }
  if (kept) {
    console.log(`DotWeave: the kept ${file} is damaged; fetched again`);
    await cache.delete(file);
  }
  try {
    const fresh = await fetchSound(file);
    await cache.put(file, fresh.clone());
    return fresh;
  } catch (error) {
    // Offline (or the host serves a wrong copy): the page waits and asks again.
    return Response.error();
  }
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  const file = fileOf(event.request);
  if (file) {
    event.respondWith(serve(file));
  }
});
