// The page served damaged, then repaired, and new builds deployed over old ones, through a server
// that damages what it sends (fault_server.js): what the player sees, that nothing damaged is kept,
// that a reload after the repair plays, and which build plays online and offline.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test as nodeTest } from 'node:test';
import {
  DistDir, Prompt, PromptAt, Sky, TextColor, canvasPixels, closeBrowser, launchBrowser, screenPalette, waitForPrompt,
  waitInPage, withTimeout,
} from './harness.js';
import { buildOf, copyBuild, packBuild } from './builds.js';
import { faultyServer } from './fault_server.js';

// A test that hangs fails after two minutes, naming itself, rather than holding the run up.
const test = (name, fn) => nodeTest(name, { timeout: 120000 }, fn);

const Palette = screenPalette();
const Build = buildOf(DistDir);
const NoSubtle = () => Object.defineProperty(Crypto.prototype, 'subtle', { get: () => undefined });
const Advice = {
  copy: /copy the page’s folder to the server again, whole .*then reload the page\./,
  connection: /Check the network connection and reload the page\./,
  server: /Reload the page in a while/,
  browser: /from two different builds .*or this browser may be too old/,
};

// A fresh browser and a damaging server for the folder; close() ends both.
async function visit(dist, fn, { initScript, prefix } = {}) {
  const server = await faultyServer(dist, { prefix });
  let browser;
  try {
    browser = await launchBrowser({ width: 800, height: 600 });
    if (initScript) await browser.context.addInitScript(initScript);
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await withTimeout(fn({ server, page, context: browser.context }), 110000, 'the test');
  } finally {
    if (browser) await closeBrowser(browser.context, browser.profile);
    await server.close();
  }
}

// What the player sees once the page gave up.
async function failure(page) {
  await waitInPage(page, 'the message', () => window.ufoFailure !== undefined, undefined, 30000);
  return page.evaluate(() => ({
    message: document.getElementById('failure').textContent,
    shown: !document.getElementById('failure').hidden,
    status: document.getElementById('status').textContent,
    playAgain: getComputedStyle(document.getElementById('again')).visibility,
    picture: !document.getElementById('frame').hidden,
  }));
}
function assertFailure(seen, says, advice) {
  assert.match(seen.message, says);
  assert.match(seen.message, Advice[advice]);
  assert.deepEqual([seen.shown, seen.status, seen.playAgain, seen.picture], [true, 'The game could not start.', 'hidden', false],
    'the message alone, no picture and no Play again');
}

async function plays(page, sky = Palette[Sky]) {
  await waitForPrompt(page);
  const picture = await canvasPixels(page);
  assert.ok(picture.textMatches(PromptAt[0], PromptAt[1], Prompt, Palette[TextColor], sky), 'the start prompt');
  assert.equal(await page.evaluate(() => window.ufoFailure), undefined);
}

// Every file the worker keeps, by build: its name, size and SHA-256.
async function keptFiles(page) {
  const kept = await page.evaluate(async () => {
    const kept = {};
    for (const name of await caches.keys()) {
      const cache = await caches.open(name);
      const files = {};
      for (const request of await cache.keys()) {
        const url = new URL(request.url);
        const bytes = new Uint8Array(await (await cache.match(request)).arrayBuffer());
        let text = '';
        for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
        files[url.pathname.split('/').pop() + url.search] = btoa(text);
      }
      kept[name.split(' ').pop()] = files;
    }
    return kept;
  });
  for (const files of Object.values(kept)) {
    for (const [key, base64] of Object.entries(files)) {
      const bytes = Buffer.from(base64, 'base64');
      files[key] = { size: bytes.length, sha256: crypto.createHash('sha256').update(bytes).digest('hex') };
    }
  }
  return kept;
}
// The kept files of each build are that build's, whole.
function assertKeptWhole(kept, builds) {
  for (const [version, files] of Object.entries(kept)) {
    const build = builds.find((b) => b.version === version);
    assert.ok(build, `a cache for an unknown build ${version}`);
    for (const [key, file] of Object.entries(files)) {
      const [name, query] = key.split('?');
      if (query !== `v=${version}`) continue; // the page and the mark of a start
      assert.deepEqual(file, build.files[name], `${name} kept for ${version}`);
    }
  }
}

const workerActive = (page) => waitInPage(page, 'the worker', () => navigator.serviceWorker.controller !== null, undefined, 40000);
const started = (page, version) => waitInPage(page, `the mark of build ${version}'s start`,
  (v) => caches.open(`ufo ${new URL('./', location.href).href} ${v}`).then((c) => c.match(new URL('./', location.href).href + '?started'))
    .then(Boolean), version, 20000);

let root;
before(() => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'ufo-web-deployment-'));
});
after(() => fs.rmSync(root, { recursive: true, force: true }));

describe('a damaged deployment', () => {
  // The first visit finds the file damaged: the page says which and what to do; the worker, started
  // meanwhile, keeps nothing damaged; once the server is repaired a reload plays.
  const cases = [
    { file: 'ufo.js', kind: 'cut', says: /ufo\.js is damaged on the server: it has (\d+) bytes where this build’s has \d+ \(fetched twice/, advice: 'copy' },
    { file: 'ufo-data.js', kind: 'other-bytes', says: /ufo-data\.js is damaged on the server: its \d+ bytes differ from this build’s/, advice: 'copy' },
    { file: 'ufo.data', kind: 'lying-length', says: new RegExp(`ufo\\.data is damaged on the server: it has ${Build.files['ufo.data'].size >> 1} bytes`), advice: 'copy' },
    { file: 'ufo.data', kind: 'other-bytes', says: /ufo\.data is damaged on the server: its \d+ bytes differ/, advice: 'copy', initScript: NoSubtle },
    { file: 'ufo.wasm', kind: 'connection-cut', says: new RegExp(`The download of ufo\\.wasm was cut off after \\d+ of its ${Build.files['ufo.wasm'].size} bytes`), advice: 'connection' },
    { file: 'ufo.data', kind: 'server-error', says: /The server failed to send ufo\.data \(500 Internal Server Error\)/, advice: 'server' },
    { file: 'ufo.js', kind: 'no-answer', says: /The server has sent nothing of ufo\.js for 8 seconds/, advice: 'connection' },
    { file: 'ufo-data.js', kind: 'missing', says: /The server has no ufo-data\.js \(404 Not Found\)/, advice: 'copy' },
  ];
  for (const { file, kind, says, advice, initScript } of cases) {
    test(`${file}, ${kind}${initScript ? ', without crypto.subtle' : ''}: named with what to do; after the repair a reload plays`, async () => {
      await visit(DistDir, async ({ server, page }) => {
        server.damage(file, { kind });
        await page.goto(server.url);
        assertFailure(await failure(page), says, advice);
        await workerActive(page);
        server.repair();
        await page.reload();
        await plays(page);
        await started(page, Build.version);
        assertKeptWhole(await keptFiles(page), [Build]);
      }, { initScript });
    });
  }

  test('a file damaged once, then whole: fetched again past every cache, and the game plays', async () => {
    for (const initScript of [undefined, NoSubtle]) {
      await visit(DistDir, async ({ server, page }) => {
        // The server lets the damaged answer be kept an hour: only a fetch past the browser's cache gets the good one.
        server.damage('ufo.data', { kind: 'other-bytes', times: 1 });
        await page.goto(server.url);
        await plays(page);
        const asked = server.requestsOf('ufo.data').slice(0, 2);
        assert.deepEqual(asked.map((r) => r.fault), ['other-bytes', null]);
        assert.equal(asked[1].headers['cache-control'], 'no-cache', 'the second fetch past the caches');
      }, { initScript });
    }
  });

  test('a kept file damaged in the browser\'s storage is not used: fetched again, kept whole, and the game plays offline', async () => {
    await visit(DistDir, async ({ server, page, context }) => {
      await page.goto(server.url);
      await plays(page);
      await workerActive(page);
      await started(page, Build.version);
      await page.evaluate(async (version) => {
        const scope = new URL('./', location.href).href;
        const cache = await caches.open(`ufo ${scope} ${version}`);
        await cache.put(`${scope}ufo.js?v=${version}`, new Response('throw new Error("kept damaged")'));
      }, Build.version);
      const before = server.log.length;
      await page.reload();
      await plays(page);
      // The worker found the damage itself: the page never had to ask past the caches.
      assert.equal(server.log.slice(before).filter((r) => r.name === 'ufo.js' && r.headers['cache-control'] === 'no-cache').length, 0);
      assertKeptWhole(await keptFiles(page), [Build]);
      assert.ok((await keptFiles(page))[Build.version]['ufo.js?v=' + Build.version], 'ufo.js kept again');
      await context.setOffline(true);
      await server.close();
      await page.reload();
      await plays(page);
    });
  });

  test('the worker passes every answer on, and keeps a file only when it matches', async () => {
    await visit(DistDir, async ({ server, page }) => {
      await page.goto(server.url);
      await plays(page);
      await workerActive(page);
      await started(page, Build.version);
      const file = 'ufo.data';
      // Through the worker, past the browser's cache as the page asks again; what arrived, and
      // whether the worker then keeps the file.
      const fetchThrough = () => page.evaluate(async ([name, version]) => {
        const scope = new URL('./', location.href).href;
        const cache = await caches.open(`ufo ${scope} ${version}`);
        await cache.delete(`${scope}${name}?v=${version}`);
        let size;
        try {
          size = (await (await fetch(`${name}?v=${version}`, { cache: 'reload' })).arrayBuffer()).byteLength;
        } catch (error) {
          size = 'cut';
        }
        const kept = await cache.match(`${scope}${name}?v=${version}`);
        return { size, kept: kept ? (await kept.arrayBuffer()).byteLength : null };
      }, [file, Build.version]);
      const size = Build.files[file].size;
      for (const [kind, arrives] of [['cut', size >> 1], ['lying-length', size >> 1], ['other-bytes', size], ['connection-cut', 'cut']]) {
        server.damage(file, { kind });
        assert.deepEqual(await fetchThrough(), { size: arrives, kept: null }, kind);
      }
      server.repair();
      assert.deepEqual(await fetchThrough(), { size, kept: size }, 'whole');
      assertKeptWhole(await keptFiles(page), [Build]);
    });
  });

  test('a slow server: the loading line counts what arrived and says when it waits for the server', async () => {
    const initScript = () => {
      window.loadingLines = [];
      new MutationObserver(() => {
        const status = document.getElementById('status');
        if (status && status.textContent !== window.loadingLines.at(-1)) window.loadingLines.push(status.textContent);
      }).observe(document, { subtree: true, childList: true, characterData: true });
    };
    await visit(DistDir, async ({ server, page }) => {
      server.damage('*', { kind: 'slow', delayMs: 3000, pieces: 8, gapMs: 200 });
      await page.goto(server.url);
      await plays(page);
      const lines = await page.evaluate(() => window.loadingLines);
      const counts = lines.map((line) => /^Loading… (\d+) of (\d+) KiB(, waiting for the server)?$/.exec(line)).filter(Boolean);
      assert.ok(counts.some((c) => c[1] === '0' && c[3]), `no waiting for the server in ${lines}`);
      assert.ok(counts.some((c) => Number(c[1]) > 0 && Number(c[1]) < Number(c[2])), `no part counted in ${lines}`);
      const got = counts.map((c) => Number(c[1]));
      assert.deepEqual(got, [...got].sort((a, b) => a - b), 'the count went back');
      assert.equal(lines.at(-1), '', 'the line is cleared when the game starts');
    }, { initScript });
  });
});

describe('a new build deployed over the old one', () => {
  // Another build for sure: the sky has another colour.
  const repainted = (name, colour) => packBuild(root, name, (files) => {
    const palette = fs.readFileSync(path.join(files, 'Ufo.pal'));
    palette.set(colour, 3 * Sky);
    fs.writeFileSync(path.join(files, 'Ufo.pal'), palette);
  });
  const skyOf = async (page) => (await canvasPixels(page)).rgb(600, 20);
  const dac = (c) => ((c & 0x3f) << 2) | ((c & 0x3f) >> 4);

  test('is used at the first online load, damage on the way mended, kept at once and played offline; the old build\'s files go', async () => {
    const second = repainted('second', [10, 40, 20]);
    const next = buildOf(second);
    const newSky = [dac(10), dac(40), dac(20)];
    await visit(DistDir, async ({ server, page, context }) => {
      await page.goto(server.url);
      await plays(page);
      await workerActive(page);
      await started(page, Build.version);
      assert.deepEqual(await skyOf(page), Palette[Sky]);

      server.deploy(second);
      server.damage('ufo.wasm', { kind: 'connection-cut', times: 1 });
      server.damage('ufo.data', { kind: 'other-bytes', times: 1 });
      await page.reload();
      await plays(page, newSky);
      assert.deepEqual(await skyOf(page), newSky, 'the new build at the first load');
      await started(page, next.version);
      await waitInPage(page, 'the old build dropped', async (old) => !(await caches.keys()).some((name) => name.endsWith(old)),
        Build.version);
      const kept = await keptFiles(page);
      assert.deepEqual(Object.keys(kept), [next.version]);
      assertKeptWhole(kept, [next]);

      await context.setOffline(true);
      await server.close();
      await page.reload();
      await plays(page, newSky);
      assert.deepEqual(await skyOf(page), newSky, 'the new build offline');
      await page.keyboard.press('ArrowUp');
      await waitInPage(page, 'the flight offline', () => Module.ufoPage.frameCount > 20);
    });
  });

  // A build whose files match what it says of them but do not run: named, dropped, and offline the
  // build before it plays.
  const broken = [
    { name: 'ufo.js cut short', change: (dist) => {
      const script = fs.readFileSync(path.join(dist, 'ufo.js'));
      fs.writeFileSync(path.join(dist, 'ufo.js'), script.subarray(0, script.length >> 1));
    }, says: /The game’s script ufo\.js failed to run: SyntaxError/ },
    { name: 'ufo-data.js failing', change: (dist) => {
      fs.writeFileSync(path.join(dist, 'ufo-data.js'), 'noSuchRoutine();\n' + fs.readFileSync(path.join(dist, 'ufo-data.js'), 'utf8'));
    }, says: /The game’s script ufo-data\.js failed to run: ReferenceError: noSuchRoutine is not defined/ },
  ];
  for (const { name, change, says } of broken) {
    test(`that does not start (${name}): named, its files dropped, and offline the build before plays`, async () => {
      const second = copyBuild(root, name.replace(/\W+/g, '-'), change);
      const next = buildOf(second);
      await visit(DistDir, async ({ server, page, context }) => {
        await page.goto(server.url);
        await plays(page);
        await workerActive(page);
        await started(page, Build.version);

        server.deploy(second);
        await page.reload();
        assertFailure(await failure(page), says, 'browser');
        // The files passed the worker whole; the failed start drops them, and they are not kept again.
        await waitInPage(page, 'the failed build dropped', async (v) => {
          const name = `ufo ${new URL('./', location.href).href} ${v}`;
          if (!(await caches.has(name))) return false;
          const keys = await (await caches.open(name)).keys();
          return keys.length === 1 && keys[0].url.endsWith('?failed');
        }, next.version);
        await workerActive(page);
        const kept = await keptFiles(page);
        assert.deepEqual(Object.keys(kept).sort(), [Build.version, next.version].sort());
        assert.deepEqual(Object.keys(kept[next.version]), ['?failed']);

        await context.setOffline(true);
        await server.close();
        await page.reload();
        await plays(page);
        assert.equal(await page.evaluate(() => JSON.parse(document.getElementById('ufo-build').textContent).version), Build.version);
      });
    });
  }
});

// Every file of the build, the page ('') and the mark of its start: what a build that started keeps.
const WholeBuild = ['', '?started', ...Object.keys(Build.files)].sort();
const keptWhole = (page) => waitInPage(page, 'the whole build kept', async ({ v, whole }) => {
  const scope = new URL('./', location.href).href;
  const cache = await caches.open(`ufo ${scope} ${v}`);
  const names = (await cache.keys()).map((request) => request.url.slice(scope.length).split('?v=')[0]).sort();
  return names.join() === whole.join();
}, { v: Build.version, whole: WholeBuild }, 30000);

describe('the page itself', () => {
  const Page = fs.readFileSync(path.join(DistDir, 'index.html'));
  const PageEntry = { size: Page.length, sha256: crypto.createHash('sha256').update(Page).digest('hex') };
  for (const kind of ['cut', 'other-bytes']) {
    test(`index.html ${kind} after a visit: the last whole page is served and kept, and offline the build plays`, async () => {
      await visit(DistDir, async ({ server, page, context }) => {
        await page.goto(server.url);
        await plays(page);
        await workerActive(page);
        await started(page, Build.version);
        server.damage('index.html', { kind });
        await page.reload();
        await plays(page);
        assert.ok(server.requestsOf('index.html').some((request) => request.fault === kind), 'the damaged page was never asked for');
        assert.deepEqual((await keptFiles(page))[Build.version][''], PageEntry, 'the kept page is not the whole one');
        await context.setOffline(true);
        await page.reload();
        await plays(page);
      });
    });
  }

  // A server that lets the browser keep nothing ("no-store") leaves the worker no copy of the page
  // but the server's: only the page comes twice then.
  for (const cacheControl of ['no-cache', 'no-store']) {
    test(`a server that sends every file "${cacheControl}" without validators: each is downloaded once, the worker's fill included`, async () => {
      const server = await faultyServer(DistDir, { cacheControl });
      let browser;
      try {
        browser = await launchBrowser({ width: 800, height: 600 });
        const page = browser.context.pages()[0] || (await browser.context.newPage());
        await withTimeout((async () => {
          await page.goto(server.url);
          await plays(page);
          await workerActive(page);
          await keptWhole(page);
        })(), 110000, 'the test');
        // What the page, its loader and its worker asked for; the browser's own loads of the tab's
        // icon and of the manifest, which no worker sees, are its own business.
        const counts = new Map();
        for (const { url, headers } of server.log)
          if (!['image', 'manifest'].includes(headers['sec-fetch-dest'])) counts.set(url, (counts.get(url) || 0) + 1);
        const twice = [...counts].filter(([url, count]) => count > 1 && !(cacheControl === 'no-store' && url === '/'));
        assert.deepEqual(twice, [], 'downloaded more than once');
        for (const name of ['ufo.js', 'ufo.wasm', 'ufo.data', 'ufo-data.js'])
          assert.equal(counts.get(`/${name}?v=${Build.version}`), 1, `${name} never asked for`);
      } finally {
        if (browser) await closeBrowser(browser.context, browser.profile);
        await server.close();
      }
    });
  }

  test('a first visit that fails, then the repair: the whole build is kept, icons and manifest included', async () => {
    await visit(DistDir, async ({ server, page }) => {
      server.damage('ufo.data', { kind: 'missing' });
      await page.goto(server.url);
      await failure(page);
      await workerActive(page);
      // The failed build dropped: its cache holds only the mark of the failure.
      await waitInPage(page, 'the failed build dropped', async (v) => {
        const scope = new URL('./', location.href).href;
        const cache = await caches.open(`ufo ${scope} ${v}`);
        return (await cache.keys()).map((request) => request.url.slice(scope.length)).join() === '?failed';
      }, Build.version, 20000);
      server.repair();
      await page.reload();
      await plays(page);
      await started(page, Build.version);
      await keptWhole(page);
      assertKeptWhole(await keptFiles(page), [Build]);
    });
  });
});
