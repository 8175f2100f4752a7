// A page that waits sleeps: at the start prompt and after the end its thread is busy for a small
// part of the time, which a wait that never sleeps would fill, and it asks to be woken a few times
// a second at most. Measured by the browser's own count of the page's busy time and by the wakes
// the page asks for, over spans long enough to tell a few wakes a second from many.
import assert from 'node:assert/strict';
import { browserTest, endsWith, pause, waitForPrompt, waitInPage, withPage, DistDir } from './harness.js';

const SpanMs = 4000;
// Every wake the page can ask the browser for, counted.
const CountWakes = () => {
  window.wakesAsked = 0;
  const counted = (owner, name) => {
    const original = owner[name];
    if (typeof original !== 'function') return;
    owner[name] = function (...args) {
      window.wakesAsked++;
      return original.apply(this, args);
    };
  };
  counted(window, 'setTimeout');
  counted(window, 'setInterval');
  counted(window, 'requestAnimationFrame');
  counted(MessagePort.prototype, 'postMessage');
  counted(Atomics, 'waitAsync');
};
// Generous beside the fraction of a percent a waiting page takes, small beside a spin's whole span.
const MostBusy = 0.1;

// The share of the span the page's thread was busy, and the wakes it asked for a second.
async function watch(page, what) {
  const cdp = await page.context().newCDPSession(page);
  try {
    await cdp.send('Performance.enable');
    const task = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const [busy, wakes] = [await task(), await page.evaluate(() => window.wakesAsked)];
    const from = Date.now();
    await pause(SpanMs); // the span measured: nothing is awaited
    const seconds = (Date.now() - from) / 1000;
    const seen = { busy: ((await task()) - busy) / seconds, wakes: ((await page.evaluate(() => window.wakesAsked)) - wakes) / seconds };
    console.log(`${what}: the page's thread busy ${(100 * seen.busy).toFixed(2)} % of the time, ${seen.wakes.toFixed(1)} wakes asked a second`);
    assert.ok(seen.busy < MostBusy, `${what}: busy ${(100 * seen.busy).toFixed(1)} % of the time`);
    // Four looks a second for a picture that fell due, each a wake or two; a short wait again and
    // again would ask hundreds.
    assert.ok(seen.wakes < 30, `${what}: ${seen.wakes.toFixed(1)} wakes asked a second`);
  } finally {
    await cdp.detach();
  }
}

browserTest('at the prompt and after the end the page\'s thread sleeps', { needs: ['cdp'] }, async () => {
  await withPage(async ({ page }) => {
    await waitForPrompt(page);
    await watch(page, 'at the prompt');
    await page.keyboard.press('Space');
    await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
    await page.keyboard.press('Escape');
    await endsWith(page, 0);
    await watch(page, 'after the end');
  }, DistDir, { initScript: CountWakes });
});

// At rest the page asks for no wake at all: once its start-up work is over (the build kept for
// offline play), at the prompt and after the end nothing it set keeps running. The isolated page
// whose engine rounds a fractional wait up to whole milliseconds leaves its trials of the waits
// unanswered: they are not taken up again at rest.
const Isolated = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
const RoundingWaits = () => {
  const wait = Atomics.waitAsync;
  Atomics.waitAsync = (cells, index, value, ms) => wait.call(Atomics, cells, index, value, ms === undefined ? ms : Math.ceil(ms));
};
async function noWakes(page, what) {
  const before = await page.evaluate(() => window.wakesAsked);
  await pause(SpanMs); // the span measured: nothing is awaited
  const asked = (await page.evaluate(() => window.wakesAsked)) - before;
  assert.equal(asked, 0, `${what}: ${asked} wakes asked in ${SpanMs / 1000} s`);
}
const restCases = [
  { name: 'the page', options: { initScript: CountWakes } },
  { name: 'an isolated page whose waits round up to whole milliseconds', options: {
    // One script of the two, as the page is given it: first the rounding, then the counting.
    headers: Isolated, initScript: new Function(`(${RoundingWaits})(); (${CountWakes})();`),
  }, isolated: true },
];
for (const { name, options, isolated = false } of restCases) {
  browserTest(`at rest ${name} asks for no wake: at the prompt and after the end`, async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      assert.equal(await page.evaluate(() => self.crossOriginIsolated === true), isolated);
      await waitInPage(page, 'the start-up work over', () => Module.ufoKept === true, undefined, 30000);
      await noWakes(page, 'at the prompt');
      await page.keyboard.press('Space');
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
      await page.keyboard.press('Escape');
      await endsWith(page, 0);
      await noWakes(page, 'after the end');
    }, DistDir, options);
  });
}
