// The page at its edges, in every engine where it can be driven so: links that cannot be replayed
// and links in the other spellings of base64, a shared landing told as landed, the full screen in
// a frame of another site that is not let have it, no deprecated feature used over a load and a
// flight, and every control on screen and apart on short phones, before and after Share.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { describe } from 'node:test';
import { DistDir, SourceDir, browserTest as test, engine, openPage, serve, waitForPrompt, waitInPage, withPage } from './harness.js';
import { framesPass } from './waiting.js';

const Shelf = path.join(SourceDir, 'tests', 'replays');
const shelfGame = (name) => fs.readFileSync(path.join(Shelf, name + '.ufo'));
const chromiumOnly = engine.name === 'chromium' ? false : 'driven through Chromium\'s own protocol';
const framesReached = engine.name === 'webkit' ? 'WebKitWebDriver is not taken into a frame here' : false;

// The recording with one byte changed, or its format version raised.
function changed(bytes, at, value) {
  const copy = Buffer.from(bytes);
  copy[at] = value === undefined ? copy[at] ^ 0x55 : value;
  return copy;
}

// Opens the page at the fragment in a fresh tab state, and waits until the game (shared or not)
// has shown its first picture.
async function openAt(page, url, fragment) {
  await page.goto('about:blank');
  await page.goto(url + fragment, { waitUntil: 'load' });
  await waitInPage(page, 'the first picture', () => Module.ufoPage && Module.ufoPage.firstPresentAt > 0, undefined, 30000);
  return page.evaluate(() => ({ shared: Module.ufoPage.sharedGameShown, status: document.getElementById('status').textContent,
    hash: location.hash, title: document.title }));
}

describe('shared links', () => {
  const game = shelfGame('bounce_then_landing');
  const standard = game.toString('base64');
  const url = game.toString('base64url');

  test('the fixture spells differently in the two alphabets, with padding', () => {
    assert.match(standard, /[+/]/);
    assert.match(url, /[-_]/);
    assert.match(standard, /=$/);
  });

  const replayed = [
    ['base64url, - and _', url],
    ['standard base64, + and /, padded', standard],
    ['standard base64, percent-encoded', encodeURIComponent(standard)],
    ['base64url, padded and percent-encoded', encodeURIComponent(url + '='.repeat((4 - (url.length % 4)) % 4))],
  ];
  test('a link in any spelling of base64 replays its game', async () => {
    const session = await openPage(DistDir, { open: false });
    try {
      for (const [what, text] of replayed) {
        const seen = await openAt(session.page, session.server.url, '#r=' + text);
        assert.equal(seen.shared, true, what);
        // The replay runs on by itself: by the time the page is read it may have ended.
        assert.match(seen.status, /^(A shared game is being shown; Esc stops it|The shared game has ended with exit code 0)\.$/, what);
      }
    } finally {
      await session.close();
    }
  });

  const refused = [
    ['cut short', shelfGame('crash_left').subarray(0, 60).toString('base64url'), 'the link is cut short'],
    ['damaged', changed(shelfGame('crash_left'), 60).toString('base64url'), 'the link is damaged'],
    ['of a newer format', changed(shelfGame('crash_left'), 8, 2).toString('base64url'),
      'it was recorded by a newer version of the game'],
    ['no base64', '%%%', 'the link holds no recorded game'],
    ['no recording', 'AAAA', 'the link holds no recorded game'],
  ];
  test('a link that cannot be replayed says why on the status line, and the address loses it', async () => {
    const session = await openPage(DistDir, { open: false });
    try {
      for (const [what, text, why] of refused) {
        const seen = await openAt(session.page, session.server.url, '#r=' + text);
        assert.equal(seen.shared, false, what);
        assert.equal(seen.status, `The shared game cannot be shown: ${why}.`, what);
        assert.equal(seen.hash, '', `${what}: the address keeps its #r=`);
        assert.equal(seen.title, 'Ufo', what);
      }
    } finally {
      await session.close();
    }
  });

  // Every label the canvas is given, from before the page's own scripts run: a replay does not
  // wait for the test, and a label changed twice between two looks is seen twice. Each comes with
  // the pictures presented by then: the label follows the picture.
  const recordLabels = () => {
    window.canvasLabels = [];
    new MutationObserver((records) => {
      const changes = records.filter((record) => record.target.id === 'canvas');
      if (!changes.length) return;
      const presents = window.Module && Module.ufoPage ? Module.ufoPage.presentCount : 0;
      if (!window.canvasLabels.length && changes[0].oldValue !== null) window.canvasLabels.push({ label: changes[0].oldValue, presents: 0 });
      // The value after each change: the next one's value before it, and for the last the current.
      changes.forEach((record, i) => window.canvasLabels.push({
        label: i + 1 < changes.length ? changes[i + 1].oldValue : record.target.getAttribute('aria-label'), presents,
      }));
    }).observe(document, { subtree: true, attributes: true, attributeFilter: ['aria-label'], attributeOldValue: true });
  };
  const told = [
    ['bounce_then_landing', 'landed'],
    ['crash_left', 'crashed, the pieces fly'],
  ];
  test('a shared game\'s label passes through "landed" or the crash, as the live game\'s does', async () => {
    const session = await openPage(DistDir, { open: false, initScript: recordLabels });
    try {
      const { page } = session;
      for (const [name, end] of told) {
        await page.goto('about:blank');
        await page.goto(session.server.url + '#r=' + shelfGame(name).toString('base64url'), { waitUntil: 'load' });
        await waitInPage(page, `the end of ${name}`, () => Module.ufoPage && Module.ufoPage.exitCode !== null, undefined, 60000);
        const labels = (await page.evaluate(() => window.canvasLabels))
          .map(({ label, presents }) => ({ label: label.replace(/^The game, /, ''), scene: label.replace(/^The game, /, '').split(':')[0], presents }));
        const changed = labels.filter(({ scene }, i) => scene !== labels[i - 1]?.scene);
        const scenes = changed.map(({ scene }) => scene);
        const flight = scenes.indexOf('in flight');
        if (flight < 0) {
          // A browser too busy to draw at all while the saucer flew shows no picture in flight,
          // and its label follows the picture: only then may it go from the start to the end.
          const ending = scenes.indexOf(end);
          assert.ok(ending > 0, `${name}: never ${end}: ${scenes}`);
          assert.ok(changed[ending].presents - changed[ending - 1].presents <= 1,
            `${name}: never in flight, though ${changed[ending].presents - changed[ending - 1].presents} pictures came: ${scenes}`);
        }
        assert.deepEqual(scenes.slice(flight < 0 ? scenes.indexOf(end) : flight),
          [...(flight < 0 ? [] : ['in flight']), end, 'the game has ended'], name);
        // The gauge stands still from the touchdown on: a label that says so while the fuel
        // still burns told it too early.
        const fuels = new Set(labels.filter(({ scene }) => scene === end).map(({ label }) => /(\d+) l\./.exec(label)?.[1]));
        assert.equal(fuels.size, 1, `${name}: "${end}" told at the fuel readings ${[...fuels]}`);
      }
    } finally {
      await session.close();
    }
  });

  test('a game too long for a link is not offered as one, and the page says why', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      // As if the game had gone on for hours: the recording that the page keeps at its end.
      await page.evaluate(() => {
        const keep = Module.ufoPage.gameKept;
        Module.ufoPage.gameKept = () => keep(new Uint8Array(800000));
        Module._WebPressKey(32, 57);
      });
      await framesPass(page, 5);
      await page.evaluate(() => Module._WebPressKey(27, 1));
      await waitInPage(page, 'the end', () => Module.ufoPage.exitCode !== null);
      assert.equal(await page.textContent('#status'), 'The game has ended with exit code 0. This game is too long to share as a link.');
      assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('share')).visibility), 'hidden');
      assert.equal(await page.evaluate(() => Module.ufoPage.shareLink()), null);
    });
  });
});

// A page of another site (another port) holding the game in a frame, let have the full screen or not.
async function withFramed(allow, fn) {
  const game = await serve(DistDir);
  const host = http.createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    response.end(`<!doctype html><title>host</title><iframe ${allow ? 'allow="fullscreen"' : ''} src="${game.url}" width="800" height="600"></iframe>`);
  });
  await new Promise((resolve) => host.listen(0, '127.0.0.1', resolve));
  try {
    await withPage(async (session) => {
      await session.page.goto(`http://127.0.0.1:${host.address().port}/`, { waitUntil: 'load' });
      // The driver's own frames: playwright-core's in Chromium, puppeteer-core's in Firefox.
      const frames = () => (session.page.frames ? session.page.frames() : session.page.inner.frames());
      const frame = await (async () => {
        for (;;) {
          const found = frames().find((f) => f.url().startsWith(game.url));
          if (found) return found;
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
      })();
      for (const until = Date.now() + 30000; !(await frame.evaluate(() => !!(window.Module && Module.ufoPage && Module.ufoPage.firstPresentAt > 0)).catch(() => false));) {
        assert.ok(Date.now() < until, 'the game in the frame never showed its first picture');
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      await fn({ ...session, frame });
    }, DistDir, { open: false });
  } finally {
    await new Promise((resolve) => host.close(resolve));
    await game.close();
  }
}

describe('the full screen in a frame', () => {
  test('a frame of another site not let have it: no button, no key help; Alt+Enter does and logs nothing', { skip: framesReached }, async () => {
    await withFramed(false, async ({ page, frame, consoleMessages, pageErrors }) => {
      const seen = () => frame.evaluate(() => ({
        enabled: document.fullscreenEnabled,
        button: getComputedStyle(document.getElementById('fullscreen')).display !== 'none' && !document.getElementById('fullscreen').hidden,
        help: document.querySelector('.full-help').getClientRects().length > 0,
      }));
      assert.deepEqual(await seen(), { enabled: false, button: false, help: false });
      await frame.focus('#canvas');
      const before = consoleMessages.length;
      await page.keyboard.press('Alt+Enter');
      await frame.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 200))));
      assert.deepEqual(consoleMessages.slice(before), []);
      assert.deepEqual(pageErrors, []);
      assert.equal(await frame.evaluate(() => document.getElementById('status').textContent), '');
    });
  });

  test('the same frame let have it offers it', { skip: framesReached }, async () => {
    await withFramed(true, async ({ frame }) => {
      assert.deepEqual(await frame.evaluate(() => ({
        enabled: document.fullscreenEnabled,
        button: document.getElementById('fullscreen').getClientRects().length > 0,
        help: document.querySelector('.full-help').getClientRects().length > 0,
      })), { enabled: true, button: true, help: true });
    });
  });
});

describe('no deprecated feature', () => {
  test('over a load and a flight the browser reports no deprecation and no other issue of the page', { skip: chromiumOnly }, async () => {
    await withPage(async ({ page, context, consoleMessages }) => {
      const client = await context.newCDPSession(page);
      const issues = [];
      client.on('Audits.issueAdded', ({ issue }) => issues.push(issue));
      await client.send('Audits.enable');
      await page.reload({ waitUntil: 'load' });
      await waitForPrompt(page);
      await page.keyboard.press('Space');
      for (const key of ['ArrowUp', 'ArrowLeft', 'ArrowUp', 'ArrowRight']) await page.keyboard.press(key);
      await framesPass(page, 100);
      await page.keyboard.press('Escape');
      await waitInPage(page, 'the end', () => Module.ufoPage.exitCode !== null);
      assert.equal(await page.evaluate(() => self.crossOriginIsolated), false, 'the test page is not isolated');
      assert.deepEqual(issues.filter((issue) => issue.code === 'DeprecationIssue').map((issue) => issue.details), []);
      assert.deepEqual(consoleMessages.filter((message) => /SharedArrayBuffer|deprecat/i.test(message.text)), []);
    });
  });
});

// A phone's viewports: on its side with and without the address bar, upright, short and tall.
const Phones = [
  [844, 340], [568, 320], [740, 300], [740, 360], [667, 375], [844, 390], [640, 360],
  [320, 568], [360, 640], [390, 844],
];
// The page's controls and the picture, where they are.
const places = () => Object.fromEntries([...document.querySelectorAll('#canvas, .pad button, #fullscreen, #again, #share, #today, #share-link')]
  .filter((element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden')
  .map((element) => [element.id, element.getBoundingClientRect().toJSON()]));
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

function assertOnScreenAndApart(boxes, [width, height], when) {
  for (const [id, box] of Object.entries(boxes)) {
    // A centred part may stand a fraction of a pixel out.
    assert.ok(box.left > -0.5 && box.top > -0.5 && box.right < width + 0.5 && box.bottom < height + 0.5,
      `${width}x${height} ${when}: #${id} is off the screen: ${JSON.stringify(box)}`);
  }
  // The link to a game stands over its picture, apart from every button.
  const ids = Object.keys(boxes);
  for (let i = 0; i < ids.length; i++)
    for (let j = i + 1; j < ids.length; j++) {
      if ([ids[i], ids[j]].sort().join() === 'canvas,share-link') continue;
      assert.ok(!overlap(boxes[ids[i]], boxes[ids[j]]), `${width}x${height} ${when}: #${ids[i]} and #${ids[j]} overlap`);
    }
}

describe('short phones', () => {
  test('every control on screen and apart, both ways up, before and after Share; the picture stays for the link', { skip: chromiumOnly }, async () => {
    for (const viewport of Phones) {
      const [width, height] = viewport;
      await withPage(async ({ page }) => {
        await waitForPrompt(page);
        assertOnScreenAndApart(await page.evaluate(places), viewport, 'at the prompt');
        // A short flight, ended by the page's own Esc (a key would show the keyboard's help).
        await page.evaluate(() => Module._WebPressKey(32, 57));
        await framesPass(page, 5);
        await page.evaluate(() => Module._WebPressKey(27, 1));
        await waitInPage(page, 'the end', () => Module.ufoPage.exitCode !== null);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const ended = await page.evaluate(places);
        assertOnScreenAndApart(ended, viewport, 'at the end');
        await page.tap('#share');
        await waitInPage(page, 'the link', () => !document.getElementById('share-link').hidden);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const shared = await page.evaluate(places);
        assertOnScreenAndApart(shared, viewport, 'after Share');
        assert.deepEqual(shared.canvas, ended.canvas, `${width}x${height}: the picture moved or changed its size for the link`);
        assert.ok(shared['share-link'], 'the link is shown');
      }, DistDir, { viewport: { width, height }, context: { hasTouch: true, isMobile: true, deviceScaleFactor: 3 } });
    }
  });
});
