// Shared games on the page, in a real headless Chromium: a link replays the game it holds to the
// last picture the game ends on headless, then offers to play; after a game, "Share this game"
// gives a link that replays it to the picture it ended on.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test as nodeTest } from 'node:test';
import { DistDir, SourceDir, canvasPixels, openPage, screenPalette, waitForPrompt, waitInPage } from './harness.js';
import { framesPass } from './waiting.js';

const test = (name, fn) => nodeTest(name, { timeout: 120000 }, fn);

const Shelf = path.join(SourceDir, 'tests', 'replays');
const Palette = screenPalette();
const IndexOf = new Map();
Palette.forEach(([r, g, b], index) => { if (!IndexOf.has((r << 16) | (g << 8) | b)) IndexOf.set((r << 16) | (g << 8) | b, index); });

function shelfEntry(name) {
  for (const line of fs.readFileSync(path.join(Shelf, 'shelf.txt'), 'utf8').split('\n')) {
    const [entry, code, hash] = line.split(' ');
    if (entry === name) return { exitCode: Number(code), hash: BigInt('0x' + hash), bytes: fs.readFileSync(path.join(Shelf, name + '.ufo')) };
  }
  throw new Error(`no ${name} on the shelf`);
}

// The hash that names a last picture: 64-bit FNV-1a over the palette indexes, row by row.
async function pictureHash(page) {
  const picture = await canvasPixels(page);
  let hash = 0xcbf29ce484222325n;
  for (let i = 0; i < picture.rgba.length; i += 4) {
    const index = IndexOf.get((picture.rgba[i] << 16) | (picture.rgba[i + 1] << 8) | picture.rgba[i + 2]);
    assert.notEqual(index, undefined, `pixel ${i / 4} is no colour of the palette`);
    hash = ((hash ^ BigInt(index)) * 0x100000001b3n) & 0xffffffffffffffffn;
  }
  return hash;
}

const base64Url = (bytes) => Buffer.from(bytes).toString('base64url');

async function waitForEnd(page) {
  // At the game's own pace: a game of a thousand frames lasts ten seconds and more.
  await waitInPage(page, 'the end', () => Module.ufoPage && Module.ufoPage.exitCode !== null, undefined, 60000);
  return page.evaluate(() => Module.ufoPage.exitCode);
}

describe('shared games', () => {
  test('a link replays its game to the picture it ends on headless, then offers to play', async () => {
    const entry = shelfEntry('landing_pad_3');
    const session = await openPage(DistDir, { open: false });
    try {
      const { page } = session;
      await page.goto(session.server.url + '#r=' + base64Url(entry.bytes), { waitUntil: 'load' });
      await waitInPage(page, 'the replay', () => Module.ufoPage && Module.ufoPage.firstPresentAt > 0);
      assert.equal(await page.title(), 'Ufo - visszajátszás');
      // The replay runs on by itself: by the time the page is read it may have ended.
      const { status, ended } = await page.evaluate(() => ({ status: document.getElementById('status').textContent, ended: Module.ufoPage.exitCode !== null }));
      assert.match(status, ended ? /^The shared game has ended with exit code / : /shared game is being shown/);
      // The viewer's arrows do nothing to it.
      for (const key of ['ArrowUp', 'ArrowLeft', 'ArrowUp', 'KeyH']) await page.keyboard.press(key);
      assert.equal(await waitForEnd(page), entry.exitCode);
      assert.equal(await pictureHash(page), entry.hash, 'the page replayed the game differently');
      assert.equal(await page.textContent('#status'), `The shared game has ended with exit code ${entry.exitCode}.`);
      assert.equal(await page.textContent('#again'), 'Play');
      await page.click('#again');
      await page.waitForURL((url) => url.hash === '', { timeout: 10000 });
      await waitForPrompt(page);
      assert.equal(await page.title(), 'Ufo');
      assert.equal(await page.evaluate(() => Module.ufoPage.sharedGameShown), false);
    } finally {
      await session.close();
    }
  });

  test('after a game, "Share this game" gives a link that replays it to the same last picture', async () => {
    const session = await openPage(DistDir);
    try {
      const { page } = session;
      await waitForPrompt(page);
      assert.equal(await page.isVisible('#share-link'), false);
      await page.keyboard.press('Space');
      for (const key of ['ArrowUp', 'ArrowRight', 'ArrowUp', 'ArrowUp', 'ArrowLeft']) await page.keyboard.press(key);
      // Some flight with those thrusts, however busy the machine.
      await framesPass(page, 30);
      await page.keyboard.press('Escape');
      assert.equal(await waitForEnd(page), 0);
      const played = await pictureHash(page);
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('share')).visibility), 'visible');
      await page.click('#share');
      const link = await page.inputValue('#share-link');
      assert.ok(link.startsWith(session.server.url + '#r='), link);
      assert.ok(link.length < 1000, `a link of ${link.length} characters is not compact`);
      await page.goto(link, { waitUntil: 'load' });
      await waitInPage(page, 'the replay', () => Module.ufoPage && Module.ufoPage.sharedGameShown);
      assert.equal(await waitForEnd(page), 0);
      assert.equal(await pictureHash(page), played, 'the replay ended on another picture than the game');
    } finally {
      await session.close();
    }
  });

  test('a link opened offline, in a tab that holds the page, replays its game', async () => {
    const entry = shelfEntry('esc_in_flight');
    const session = await openPage(DistDir);
    try {
      const { page, context, server } = session;
      await waitForPrompt(page);
      await waitInPage(page, 'the service worker', () => navigator.serviceWorker.controller !== null, undefined, 15000);
      await context.setOffline(true);
      await server.close();
      // Only the fragment changes: the page starts again with the link's game, from its worker.
      await page.goto(server.url + '#r=' + base64Url(entry.bytes));
      await waitInPage(page, 'the replay', () => Module.ufoPage && Module.ufoPage.sharedGameShown, undefined, 15000);
      assert.equal(await waitForEnd(page), entry.exitCode);
      assert.equal(await pictureHash(page), entry.hash);
    } finally {
      await session.close();
    }
  });

  test('a link that holds no game is refused and a game of its own starts', async () => {
    const session = await openPage(DistDir, { open: false });
    try {
      const { page } = session;
      for (const [fragment, why] of [['#r=AAAA', 'not a recorded game'], ['#r=%%%', 'not a recorded game'],
        ['#r=' + base64Url(shelfEntry('crash_left').bytes.subarray(0, 60)), 'cut short']]) {
        await page.goto('about:blank');
        await page.goto(session.server.url + fragment, { waitUntil: 'load' });
        await waitForPrompt(page);
        assert.equal(await page.evaluate(() => Module.ufoPage.sharedGameShown), false, fragment);
        assert.deepEqual(await page.evaluate(() => Module.ufoPage.diagnostics),
          [`ufo: the shared game cannot be shown: ${why}`], fragment);
      }
    } finally {
      await session.close();
    }
  });
});
