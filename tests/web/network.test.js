// The page on networks as players have them: a download slow but steady for longer than the page
// waits on a silent server, a server that stops answering after a visit, and going offline after a
// failed start was repaired.
import assert from 'node:assert/strict';
import { test as nodeTest } from 'node:test';
import {
  DistDir, Prompt, PromptAt, Sky, TextColor, canvasPixels, closeBrowser, launchBrowser, screenPalette, waitForPrompt,
  waitInPage, withTimeout,
} from './harness.js';
import { buildOf } from './builds.js';
import { faultyServer } from './fault_server.js';

const test = (name, fn) => nodeTest(name, { timeout: 120000 }, fn);
const Palette = screenPalette();
const Build = buildOf(DistDir);
// How long the page waits for a byte more of a file before it gives up on the server.
const StallSeconds = 8;

async function visit(fn) {
  const server = await faultyServer(DistDir);
  let browser;
  try {
    browser = await launchBrowser({ width: 800, height: 600 });
    const page = browser.context.pages()[0] || (await browser.context.newPage());
    await withTimeout(fn({ server, page, context: browser.context }), 110000, 'the test');
  } finally {
    if (browser) await closeBrowser(browser.context, browser.profile);
    await server.close();
  }
}

async function plays(page, timeout) {
  await waitInPage(page, 'the game or its failure', () => window.ufoFailure !== undefined ||
    (window.Module && Module.ufoPage && Module.ufoPage.firstPresentAt > 0), undefined, timeout);
  assert.equal(await page.evaluate(() => window.ufoFailure), undefined, 'the page gave up');
  await waitForPrompt(page);
  const picture = await canvasPixels(page);
  assert.ok(picture.textMatches(PromptAt[0], PromptAt[1], Prompt, Palette[TextColor], Palette[Sky]), 'the start prompt');
}
const workerActive = (page) => waitInPage(page, 'the worker', () => navigator.serviceWorker.controller !== null, undefined, 40000);
const started = (page) => waitInPage(page, 'the mark of the start',
  (v) => caches.open(`ufo ${new URL('./', location.href).href} ${v}`).then((c) => c.match(new URL('./', location.href).href + '?started'))
    .then(Boolean), Build.version, 20000);

test(`a file that arrives steadily for longer than ${StallSeconds} s in all is waited for, and the game plays`, async () => {
  await visit(async ({ server, page }) => {
    // Twelve pieces 1.2 s apart: never silent for long, 13 s in all.
    server.damage('ufo.data', { kind: 'slow', delayMs: 0, pieces: 12, gapMs: 1200 });
    const begun = Date.now();
    await page.goto(server.url);
    await plays(page, 60000);
    assert.ok(Date.now() - begun > StallSeconds * 1000, 'the download was not slow');
  });
});

test('a server that takes the connection and never answers, after a visit: the kept page plays', async () => {
  await visit(async ({ server, page }) => {
    await page.goto(server.url);
    await plays(page);
    await workerActive(page);
    await started(page);
    server.damage('index.html', { kind: 'no-answer' });
    server.damage('*', { kind: 'no-answer' });
    await page.reload({ waitUntil: 'commit', timeout: 60000 });
    await plays(page, 60000);
  });
});

test('a failed start repaired, then offline: the repaired build was kept and plays', async () => {
  await visit(async ({ server, page, context }) => {
    server.damage('ufo.data', { kind: 'other-bytes' });
    await page.goto(server.url);
    await waitInPage(page, 'the failure', () => window.ufoFailure !== undefined, undefined, 30000);
    await workerActive(page);
    server.repair();
    await page.reload();
    await plays(page);
    await started(page);
    await context.setOffline(true);
    await server.close();
    await page.reload();
    await plays(page);
  });
});
