// Offline play: keeps this build's files, so that after one visit the game starts with the network
// gone. The page is asked of the network first (a new build replaces the old one as soon as it is
// reachable), the versioned files are taken from the cache, as they never change.
'use strict';
const Version = '@UFO_PAGE_VERSION@';
const Files = [@UFO_PAGE_FILES@];
const Prefix = 'ufo ' + self.registration.scope + ' ';
const Name = Prefix + Version;
// A network that answers nothing at all is given up after this long, and the kept page shown.
const PageWaitMs = 4000;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(Name)
    .then((cache) => cache.addAll(['./', ...Files.map((file) => file + '?v=' + Version)]
      .map((url) => new Request(url, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(Prefix) && name !== Name)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

function isPage(request) {
  const url = new URL(request.url);
  return request.mode === 'navigate' || url.href === self.registration.scope ||
    url.href.split('?')[0] === self.registration.scope + 'index.html';
}

function pageFromNetwork(request) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('no answer')), PageWaitMs);
    fetch(request).then((response) => {
      clearTimeout(timer);
      if (response.ok) resolve(response); else reject(new Error(String(response.status)));
    }, (error) => {
      clearTimeout(timer);
      reject(error);
    });
  });
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(self.registration.scope)) return;
  if (isPage(request)) {
    event.respondWith(pageFromNetwork(request).catch(() =>
      caches.open(Name).then((cache) => cache.match('./')).then((kept) => kept || fetch(request))));
    return;
  }
  event.respondWith(caches.open(Name).then((cache) => cache.match(request))
    .then((kept) => kept || fetch(request)));
});
