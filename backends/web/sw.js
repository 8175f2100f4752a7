// Offline play: keeps each build's files once they are checked against the sizes and SHA-256
// digests that the build's page carries, so that after one visit the game starts with the network
// gone. The page is asked of the network first, so a new build is used at the first load after it
// is deployed; its files are kept as they pass, whichever build this worker came with. Offline, the
// page of the last build that started is shown. A file that does not match is never kept, nor a
// page cut or damaged on its way: the last whole page is shown instead.
'use strict';
const Own = @UFO_PAGE_BUILD@;
// This build's page: its size and its SHA-256, worked out with the digest it carries as zeros.
const OwnPage = @UFO_PAGE_ENTRY@;
const Scope = self.registration.scope;
// One cache a build; the page marks there the build that started, and drops the others when it
// does, or the build that failed to start, whose files it drops (loader.js names them the same way).
const Prefix = 'ufo ' + Scope + ' ';
const StartedKey = Scope + '?started';
const FailedKey = Scope + '?failed';
// A network that answers nothing at all is given up after this long, and the kept page shown.
const PageWaitMs = 4000;
// How long the worker's own fetches of its build may take at its install.
const KeepWaitMs = 15000;
// The build described in a page, as the build wrote it there.
const BuildInPage = /<script type="application\/json" id="ufo-build">([^<]*)<\/script>/;
// The digest that every page carries of itself.
const PageDigest = '<meta name="ufo-page-sha256" content="';
const Builds = new Map([[Own.version, Own.files]]);

function keyOf(name, version) {
  return Scope + name + '?v=' + version;
}

async function sha256(bytes) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}
async function matches(bytes, entry) {
  return bytes.byteLength === entry.size && (await sha256(bytes)) === entry.sha256;
}
function headersOf(response) {
  return { 'Content-Type': response.headers.get('Content-Type') || 'application/octet-stream' };
}

// The digest of a page that arrived whole, or null: a page carries its own digest, which is
// checked with that place as zeros; this build's page is also of the size this worker knows.
async function pageWhole(bytes) {
  const view = new Uint8Array(bytes);
  const text = new TextDecoder('latin1').decode(view); // a character a byte, to find the place
  const at = text.indexOf(PageDigest);
  if (at < 0) return null;
  const from = at + PageDigest.length;
  const digest = text.slice(from, from + 64);
  if (!/^[0-9a-f]{64}$/.test(digest)) return null;
  const zeroed = view.slice();
  zeroed.fill(0x30, from, from + 64);
  if ((await sha256(zeroed)) !== digest) return null;
  return digest !== OwnPage.sha256 || view.byteLength === OwnPage.size ? digest : null;
}

function fetchWithin(request, ms) {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), ms);
  return fetch(request, { signal: controller.signal }).finally(() => clearTimeout(timer));
}

// Keeps a file of a build, unless the build failed to start since its page was last loaded. The
// mark is looked at again after the put: the page marks first and sweeps the cache after, so that
// whichever comes first, nothing is left of a failed build.
async function keep(cache, key, response) {
  if (await cache.match(FailedKey)) return;
  await cache.put(key, response);
  if (await cache.match(FailedKey)) await cache.delete(key);
}

// The page's build, and the page kept as that build's; a page loaded anew may try its build again.
async function keepPage(bytes, response, loaded) {
  if (!(await pageWhole(bytes))) return null;
  const found = BuildInPage.exec(new TextDecoder().decode(bytes));
  if (!found) return null;
  const build = JSON.parse(found[1]);
  Builds.set(build.version, build.files);
  const cache = await caches.open(Prefix + build.version);
  if (loaded) await cache.delete(FailedKey);
  await keep(cache, Scope, new Response(bytes, { headers: headersOf(response) }));
  return build;
}

// The files of a build whose page passed this worker before it was last started.
async function filesOf(version) {
  if (!Builds.has(version)) {
    const page = await caches.match(Scope, { cacheName: Prefix + version });
    const found = page && BuildInPage.exec(await page.text());
    const build = found && JSON.parse(found[1]);
    if (!build || build.version !== version) return null;
    Builds.set(version, build.files);
  }
  return Builds.get(version);
}

// A file of this build as the browser's cache has it (the page has just fetched it, and the
// digest tells a stale copy), else from the server.
async function fetchOwn(url, whole) {
  for (const cache of ['force-cache', 'reload']) {
    const response = await fetchWithin(new Request(url, { cache }), KeepWaitMs);
    if (!response.ok) continue;
    const bytes = await response.arrayBuffer();
    if (await whole(bytes)) return { response, bytes };
  }
  return null;
}

// At its install the worker keeps its own build, what is not kept already (the page hands over
// the game's files it has checked).
async function keepOwn() {
  const cache = await caches.open(Prefix + Own.version);
  const page = async () => {
    if (await cache.match(Scope)) return;
    const got = await fetchOwn(Scope, async (bytes) => (await pageWhole(bytes)) === OwnPage.sha256);
    if (got) await keepPage(got.bytes, got.response, false);
  };
  const file = async (name) => {
    const key = keyOf(name, Own.version);
    const kept = await cache.match(key);
    if (kept && (await matches(await kept.arrayBuffer(), Own.files[name]))) return;
    const got = await fetchOwn(key, (bytes) => matches(bytes, Own.files[name]));
    if (got) await keep(cache, key, new Response(got.bytes, { headers: headersOf(got.response) }));
  };
  // A file that cannot be had now is kept when the page fetches it.
  await Promise.all([page(), ...Object.keys(Own.files).map(file)].map((keeping) => keeping.catch(() => {})));
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepOwn().catch(() => {}).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim());
});

function isPage(request) {
  const url = new URL(request.url);
  return request.mode === 'navigate' || url.href === Scope || url.href.split('?')[0] === Scope + 'index.html';
}

// The page of the last build that started, or failing that of this worker's own build.
async function keptPage() {
  let best = null;
  let bestAt = -1;
  for (const name of await caches.keys()) {
    if (!name.startsWith(Prefix)) continue;
    const cache = await caches.open(name);
    const [mark, page] = await Promise.all([cache.match(StartedKey), cache.match(Scope)]);
    const at = mark ? Number(await mark.text()) : -1;
    if (page && (at > bestAt || (!best && name === Prefix + Own.version))) {
      best = page;
      bestAt = at;
    }
  }
  return best;
}

async function page(request) {
  let response;
  try {
    const waited = new Promise((resolve, reject) => setTimeout(() => reject(new Error('no answer')), PageWaitMs));
    response = await Promise.race([fetch(new Request(request, { cache: 'no-cache' })), waited]);
  } catch (error) {
    response = null;
  }
  if (response && response.type === 'opaqueredirect') return response;
  if (response && response.ok) {
    // Read whole and kept before the page gets it: the page's marks find it there. A page cut or
    // damaged on its way gives way to the last whole one.
    const bytes = await response.arrayBuffer();
    const build = await keepPage(bytes, response, true).catch(() => null);
    const arrived = new Response(bytes, { status: response.status, statusText: response.statusText, headers: headersOf(response) });
    if (build) return arrived;
    return (await keptPage()) || arrived;
  }
  return (await keptPage()) || response || fetch(request);
}

// A file passed on as it arrives, and kept before its end reaches the page if it matches; one that
// does not match is taken out of the cache.
function passOn(response, cache, key, entry) {
  const reader = response.body.getReader();
  const chunks = [];
  let length = 0;
  const body = new ReadableStream({
    async pull(controller) {
      const part = await reader.read();
      if (!part.done) {
        chunks.push(part.value);
        length += part.value.length;
        controller.enqueue(part.value);
        return;
      }
      const bytes = new Uint8Array(length);
      let at = 0;
      for (const chunk of chunks) {
        bytes.set(chunk, at);
        at += chunk.length;
      }
      try {
        if (await matches(bytes, entry)) await keep(cache, key, new Response(bytes, { headers: headersOf(response) }));
        else await cache.delete(key);
      } catch (error) {
        // not kept: the page has the file all the same
      }
      controller.close();
    },
    cancel(reason) {
      return reader.cancel(reason);
    },
  });
  return new Response(body, { status: response.status, statusText: response.statusText, headers: headersOf(response) });
}

async function file(request, name, version) {
  const entry = ((await filesOf(version)) || {})[name];
  if (!entry) return fetch(request);
  const key = keyOf(name, version);
  const cache = await caches.open(Prefix + version);
  // The page asks past every cache for a file that did not match.
  if (request.cache !== 'reload') {
    const kept = await cache.match(key);
    if (kept) {
      const bytes = await kept.arrayBuffer();
      if (await matches(bytes, entry)) return new Response(bytes, { headers: headersOf(kept) });
      await cache.delete(key);
    }
  }
  const response = await fetch(request);
  if (!response.ok || !response.body) return response;
  return passOn(response, cache, key, entry);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(Scope)) return;
  if (isPage(request)) {
    event.respondWith(page(request));
    return;
  }
  const url = new URL(request.url);
  const version = url.searchParams.get('v');
  if (!version) return;
  const name = decodeURIComponent(url.pathname.slice(new URL(Scope).pathname.length));
  // Storage that fails (full, or refused) leaves the network.
  event.respondWith(file(request, name, version).catch(() => fetch(request)));
});
