// The page a player keeps on every device: its places from the first paint, the game's texts
// readable where the picture's are not, a held Esc away from the thrusters, two taps (or key
// presses) back to a new game after every ending, the full screen only where the browser has
// one, and no accessibility violation at any moment of the game.
import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test as nodeTest } from 'node:test';
import {
  DistDir, Ground, Picture, Prompt, Rims, SourceDir, fuelOf, screenPalette, waitForPrompt, waitInPage, withPage,
} from './harness.js';

// A test that hangs fails after three minutes, naming itself, rather than holding the run up.
const test = (name, fn) => nodeTest(name, { timeout: 180000 }, fn);

const AxeScript = path.join(SourceDir, 'tests/web/node_modules/axe-core/axe.min.js');
const Palette = screenPalette();

// A touch laptop: a touchpad is its main pointer, a finger the other one, and it has a keyboard.
// The browser's touch emulation alone would call its main pointer a finger.
const TouchLaptopMedia = () => {
  const real = window.matchMedia.bind(window);
  const answers = { '(pointer: coarse)': false, '(pointer: fine)': true, '(any-pointer: fine)': true,
    '(any-pointer: coarse)': true, '(hover: hover)': true, '(any-hover: hover)': true };
  window.matchMedia = (query) => (query in answers ? { matches: answers[query], media: query, addEventListener() {},
    removeEventListener() {} } : real(query));
};

// Every layout shift the browser reports, and the places of the page's parts at its first paint.
const FirstPaint = () => {
  window.shifts = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) if (!entry.hadRecentInput) window.shifts.push(entry.value);
  }).observe({ type: 'layout-shift', buffered: true });
  const places = () => Object.fromEntries([...document.querySelectorAll('#canvas, #keys, #line, .pad button, #readout')]
    .map((element) => [element.id, element.getBoundingClientRect().toJSON()]));
  document.addEventListener('DOMContentLoaded', () => requestAnimationFrame(() => { window.firstPlaces = places(); }));
  window.placesNow = places;
};

const Devices = [
  { name: 'upright phone', viewport: { width: 390, height: 844 }, context: { hasTouch: true, isMobile: true, deviceScaleFactor: 3 },
    buttons: true, keyHelp: false },
  { name: 'phone on its side', viewport: { width: 844, height: 390 }, context: { hasTouch: true, isMobile: true, deviceScaleFactor: 3 },
    buttons: true, keyHelp: false },
  { name: 'narrow phone', viewport: { width: 360, height: 740 }, context: { hasTouch: true, isMobile: true, deviceScaleFactor: 2 },
    buttons: true, keyHelp: false },
  { name: 'tablet', viewport: { width: 820, height: 1180 }, context: { hasTouch: true, isMobile: true, deviceScaleFactor: 2 },
    buttons: true, keyHelp: false },
  { name: 'desktop at 1x', viewport: { width: 800, height: 600 }, context: {}, buttons: false, keyHelp: true },
  { name: 'desktop 1280x1024', viewport: { width: 1280, height: 1024 }, context: {}, buttons: false, keyHelp: true },
  { name: 'touch laptop', viewport: { width: 1366, height: 768 }, context: { hasTouch: true }, media: TouchLaptopMedia,
    buttons: false, keyHelp: true },
];
const device = (name) => Devices.find((d) => d.name === name);
const options = (d, initScript) => ({
  viewport: d.viewport, context: d.context,
  initScript: `(${FirstPaint})();${d.media ? `(${d.media})();` : ''}${initScript ? `(${initScript})();` : ''}`,
});

const middle = (b) => [(b.left + b.right) / 2, (b.top + b.bottom) / 2];
const over = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
// The gap between two boxes, in CSS pixels (0 when they touch or overlap).
const apart = (a, b) => Math.hypot(Math.max(0, a.left - b.right, b.left - a.right), Math.max(0, a.top - b.bottom, b.top - a.bottom));

// What the page shows now, in one look: the picture, the readable texts, the canvas's text
// alternative and the help line.
async function look(page) {
  const seen = await page.evaluate(() => {
    const canvas = Module.ufoPage.picture();
    const pixels = canvas.getContext('2d').getImageData(0, 0, 640, 480).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 8192) text += String.fromCharCode.apply(null, pixels.subarray(i, i + 8192));
    const readout = document.getElementById('readout');
    return { picture: btoa(text), readout: [...readout.querySelectorAll('p')].map((p) => p.textContent),
      readoutShown: readout.getClientRects().length > 0, label: document.getElementById('canvas').getAttribute('aria-label'),
      hint: document.getElementById('tap-hint').textContent, status: document.getElementById('status').textContent };
  });
  seen.picture = new Picture(Buffer.from(seen.picture, 'base64'));
  return seen;
}

async function touches(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
}
const box = (page, selector) => page.evaluate((s) => document.querySelector(s).getBoundingClientRect().toJSON(), selector);
async function tapPicture(page) {
  await page.touchscreen.tap(...middle(await box(page, '#canvas')));
}

// The page's accessibility checker, run on the page as it is now; the violations by rule.
async function violations(page) {
  if (!(await page.evaluate(() => typeof window.axe === 'object'))) await page.addScriptTag({ path: AxeScript });
  return page.evaluate(async () => (await window.axe.run(document, { resultTypes: ['violations'] })).violations
    .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`));
}

// Flies the craft down gently, in the page: at every display frame the craft's top row is read
// from the picture (near where it was, so that no hill is taken for it) and ↑ is pressed while it
// sinks faster than it should. The landscape's colours are passed in.
const Pilot = (landscape) => {
  const ufo = Module.ufoPage;
  const ground = new Set(landscape.map(([r, g, b]) => (r << 16) | (g << 8) | b));
  const seen = [];
  let x = 0;
  function craft() {
    const left = Math.max(0, x - 40);
    // The craft's trail at the right wall leaves a pixel or two in the last columns (a kept quirk).
    const width = Math.min(636, x + 80) - left;
    const data = ufo.picture().getContext('2d').getImageData(left, 0, width, 468).data;
    const sky = (data[0] << 16) | (data[1] << 8) | data[2];
    for (let i = 0; i < data.length; i += 4) {
      const color = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
      if (color !== sky && !ground.has(color)) {
        x = left + (i / 4) % width;
        return Math.floor(i / 4 / width);
      }
    }
    return null;
  }
  function fly() {
    if (ufo.exitCode !== null || ufo.gameScene === 'landed' || ufo.gameScene === 'crashed') return;
    if (ufo.gameScene === 'flight') {
      const y = craft();
      if (y !== null) {
        seen.push({ y, frame: ufo.frameCount });
        const back = seen.find((s) => ufo.frameCount - s.frame <= 6);
        if (back && ufo.frameCount - back.frame >= 3 && (y - back.y) / (ufo.frameCount - back.frame) > 0.35) {
          Module._WebPressKey(0, 72);
          seen.length = 0;
        }
        if (seen.length > 20) seen.shift();
      }
    }
    requestAnimationFrame(fly);
  }
  requestAnimationFrame(fly);
};
async function land(page) {
  await page.evaluate(Pilot, [Ground, ...Rims].map((index) => Palette[index]));
  await waitInPage(page, 'a landing', () => Module.ufoPage.gameScene === 'landed' || Module.ufoPage.gameScene === 'crashed',
    undefined, 60000);
  assert.equal(await page.evaluate(() => Module.ufoPage.gameScene), 'landed', 'the pilot crashed');
}
const newGame = (page) => waitInPage(page, 'a new game', () => Module.ufoPage && Module.ufoPage.exitCode === null &&
  Module.ufoPage.firstPresentAt > 0 && Module.ufoPage.gameScene === 'prompt');

describe('every device', () => {
  for (const d of Devices) {
    test(`${d.name}: every part in its place from the first paint, the buttons where a finger is the pointer, the game's texts readable`, async () => {
      await withPage(async ({ page }) => {
        await waitForPrompt(page);
        await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const found = await page.evaluate(() => {
          const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
          const ufo = Module.ufoPage;
          return {
            first: window.firstPlaces, now: window.placesNow(), shift: window.shifts.reduce((a, b) => a + b, 0),
            buttons: [...document.querySelectorAll('.pad button')].filter(shown).map((b) => b.id).sort(),
            keyHelp: shown(document.querySelector('.key-help')), touchHelp: shown(document.querySelector('.touch-help')),
            letters: 8 * ufo.scale / devicePixelRatio, scale: ufo.scale,
            readout: shown(document.getElementById('readout')),
            readoutPx: parseFloat(getComputedStyle(document.getElementById('readout')).fontSize),
            lines: [...document.querySelectorAll('#readout p')].map((p) => p.textContent),
            viewport: [innerWidth, innerHeight],
            line: (() => { const l = document.getElementById('line'); return [l.scrollWidth, l.clientWidth, l.scrollHeight, l.clientHeight]; })(),
            lang: [document.documentElement.lang, document.getElementById('readout').lang],
          };
        });
        assert.ok(found.shift < 0.01, `layout shift ${found.shift}`);
        assert.deepEqual(found.now, found.first, 'a part moved after the first paint');
        assert.deepEqual(found.buttons, d.buttons ? ['touch-esc', 'touch-left', 'touch-right', 'touch-up'] : []);
        assert.equal(found.keyHelp, d.keyHelp, 'the keyboard\'s help');
        assert.equal(found.touchHelp, d.buttons, 'the buttons\' help');
        assert.deepEqual(found.lang, ['en', 'hu']);
        const canvas = found.now.canvas;
        // Nothing over the picture, all in the window.
        for (const [id, place] of Object.entries(found.now)) {
          if (id === 'canvas' || place.width === 0) continue;
          assert.ok(!over(place, canvas), `${id} over the picture`);
          assert.ok(place.left >= -0.5 && place.top >= -0.5 && place.right <= found.viewport[0] + 0.5 &&
            place.bottom <= found.viewport[1] + 0.5, `${id} outside the window`);
        }
        // The game's own texts apart, at a readable size, where the picture's letters are small.
        assert.equal(found.readout, found.letters < 9, `letters ${found.letters} CSS px`);
        if (found.readout) {
          assert.ok(found.readoutPx >= 14, `readout at ${found.readoutPx} px`);
          assert.deepEqual(found.lines, [Prompt, 'Üzemanyag : 200 l.']);
        }
        if (d.name === 'desktop at 1x') assert.equal(found.scale, 1, 'the texts took room from the picture');
        if (d.buttons) {
          const esc = found.now['touch-esc'];
          for (const thruster of ['touch-left', 'touch-right', 'touch-up'])
            assert.ok(apart(esc, found.now[thruster]) >= 100, `Esc ${apart(esc, found.now[thruster])} px from ${thruster}`);
        }
        assert.ok(found.line[0] <= found.line[1] && found.line[2] <= found.line[3], `the status line is cut: ${found.line}`);

        if (d.name === 'touch laptop') {
          // The first touch brings the buttons; the keyboard's help stays.
          await page.touchscreen.tap(5, 5);
          await waitInPage(page, 'the buttons', () => getComputedStyle(document.getElementById('touch-up')).display !== 'none');
          assert.equal(await page.isVisible('.key-help'), true);
        }
      }, DistDir, options(d));
    });
  }

  test('narrow phone: the longest status line, at the end, wraps whole', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      await tapPicture(page);
      await waitInPage(page, 'the flight', () => Module.ufoPage.gameScene === 'flight');
      const cdp = await page.context().newCDPSession(page);
      await touches(cdp, 'touchStart', [middle(await box(page, '#touch-esc'))]);
      await waitInPage(page, 'the end', () => Module.ufoPage.exitCode !== null);
      await touches(cdp, 'touchEnd', []);
      const line = await page.evaluate(() => {
        const l = document.getElementById('line');
        const inside = [...l.children].every((c) => {
          const b = c.getBoundingClientRect();
          const o = l.getBoundingClientRect();
          return b.left >= o.left - 0.5 && b.right <= o.right + 0.5 && b.top >= o.top - 0.5 && b.bottom <= o.bottom + 0.5;
        });
        return { inside, text: l.textContent, width: l.scrollWidth <= l.clientWidth };
      });
      assert.ok(line.inside && line.width, `cut: ${line.text}`);
      assert.match(line.text, /ended with exit code 0/);
    }, DistDir, options(device('narrow phone')));
  });
});

describe('the game told apart from the picture', () => {
  test('phone: the readable gauge is the game\'s own, frame by frame; the text alternative and the next tap follow the scene; a crash ends by a tap and the next tap plays again', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      let seen = await look(page);
      assert.match(seen.label, /waiting for a key to start: A játék/);
      assert.equal(seen.hint, 'tap the picture: start');
      await tapPicture(page);
      await waitInPage(page, 'the flight', () => Module.ufoPage.gameScene === 'flight');
      // ↑ held: the gauge falls, and every look finds the readout saying what the picture says.
      const cdp = await page.context().newCDPSession(page);
      await touches(cdp, 'touchStart', [middle(await box(page, '#touch-up'))]);
      const fuels = new Set();
      for (let i = 0; i < 40 && fuels.size < 4; i++) {
        seen = await look(page);
        const fuel = fuelOf(seen.picture);
        assert.deepEqual(seen.readout, [`Üzemanyag : ${fuel} l.`], 'the readout is not the gauge drawn');
        assert.match(seen.label, new RegExp(`in flight: Üzemanyag : ${fuel} l\\.`));
        fuels.add(fuel);
      }
      await touches(cdp, 'touchEnd', []);
      assert.ok(fuels.size >= 4, `the gauge moved through ${[...fuels]}`);
      // A tap on the picture in flight does nothing.
      const keys = await page.evaluate(() => Module.ufoPage.keys.length);
      await tapPicture(page);
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 300)));
      assert.equal(await page.evaluate(() => Module.ufoPage.keys.length), keys, 'a tap in flight was a key');
      // Left alone the craft crashes; a tap ends the pieces, the next one plays again.
      await waitInPage(page, 'the crash', () => Module.ufoPage.gameScene === 'crashed', undefined, 60000);
      seen = await look(page);
      assert.match(seen.label, /crashed/);
      assert.equal(seen.hint, 'tap the picture: end the game');
      await tapPicture(page);
      await waitInPage(page, 'the end', () => Module.ufoPage.exitCode !== null);
      seen = await look(page);
      assert.match(seen.label, /has ended/);
      assert.equal(seen.hint, 'tap the picture: play again');
      await tapPicture(page);
      await newGame(page);
    }, DistDir, options(device('upright phone')));
  });

  test('phone: a touch on Esc shorter than half a second does nothing, a held one ends, showing its progress', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      await tapPicture(page);
      await waitInPage(page, 'the flight', () => Module.ufoPage.gameScene === 'flight');
      const esc = middle(await box(page, '#touch-esc'));
      const cdp = await page.context().newCDPSession(page);
      await touches(cdp, 'touchStart', [esc]);
      await touches(cdp, 'touchEnd', []);
      await waitInPage(page, 'the short touch', () => Module.ufoPage.escHolds.length === 1);
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 700)));
      const short = await page.evaluate(() => ({ hold: Module.ufoPage.escHolds[0], exitCode: Module.ufoPage.exitCode,
        escapes: Module.ufoPage.keys.filter((k) => k.code === 27).length }));
      // The page's own clock decides: a touch that a loaded machine stretched past half a second counts.
      if (short.hold.heldMs < 500) assert.deepEqual([short.exitCode, short.escapes, short.hold.pressed], [null, 0, false]);
      else assert.equal(short.hold.pressed, true);

      await touches(cdp, 'touchStart', [esc]);
      const progress = await page.evaluate(() => {
        const button = document.getElementById('touch-esc');
        return { holding: button.classList.contains('holding'), takes: getComputedStyle(button, '::before').transitionDuration };
      });
      assert.deepEqual(progress, { holding: true, takes: '0.5s' });
      await waitInPage(page, 'the end after the hold', () => Module.ufoPage.exitCode !== null);
      await touches(cdp, 'touchEnd', []);
      const held = await page.evaluate(() => Module.ufoPage.escHolds.at(-1));
      assert.ok(held.pressed && held.heldMs >= 500, JSON.stringify(held));
      // The keyboard's Esc is as it was: at once.
    }, DistDir, options(device('upright phone')));
  });
});

describe('after a landing', () => {
  // How a player gets back to a new game: the first press answers the congratulation, the next
  // plays again.
  const ways = [
    { name: 'taps on the picture', device: 'upright phone', press: tapPicture },
    { name: 'the space bar', device: 'desktop at 1x', press: (page) => page.keyboard.press('Space') },
    { name: 'Enter', device: 'desktop at 1x', press: (page) => page.keyboard.press('Enter') },
    // A thruster answers the congratulation and keeps the picture; the tap on it plays again.
    { name: 'a thruster, then a tap on the kept picture', device: 'upright phone', press: tapPicture,
      answer: (page) => page.keyboard.press('ArrowUp'), kept: true },
  ];
  for (const way of ways) {
    test(`${way.name}: two presses to a new game, the page saying what the next does`, async () => {
      await withPage(async ({ page }) => {
        await waitForPrompt(page);
        await way.press(page);
        await waitInPage(page, 'the flight', () => Module.ufoPage.gameScene === 'flight');
        await land(page);
        const seen = await look(page);
        assert.match(seen.label, /landed: Gratulálok sikeresen leszálltál! A kilépéshez nyomj meg egy gombot! Üzemanyag : \d+ l\./);
        if (seen.readoutShown) assert.deepEqual(seen.readout.slice(0, 2), ['Gratulálok sikeresen leszálltál!', 'A kilépéshez nyomj meg egy gombot!']);
        assert.equal(seen.hint, 'tap the picture: end the game');
        await (way.answer || way.press)(page);
        await waitInPage(page, 'the game over', () => Module.ufoPage.keptPicture || Module.ufoPage.exitCode !== null);
        if (way.kept) assert.deepEqual(await page.evaluate(() => [Module.ufoPage.keptPicture, Module.ufoPage.exitCode]), [true, null]);
        const after = await look(page);
        assert.match(after.hint, /play again/);
        // The page's own words are in one language.
        assert.match(after.status, /^(You landed\. .*: play again\.|The game has ended with exit code 0\.)$/);
        await way.press(page);
        await newGame(page);
      }, DistDir, options(device(way.device)));
    });
  }
});

describe('full screen', () => {
  test('where the browser has none: no button, and Alt+Enter does nothing and throws nothing', async () => {
    await withPage(async ({ page, pageErrors }) => {
      await waitForPrompt(page);
      assert.equal(await page.isVisible('#fullscreen'), false);
      await page.keyboard.press('Alt+Enter');
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 200)));
      assert.deepEqual(pageErrors, []);
      assert.equal(await page.isVisible('.full-help'), false);
    }, DistDir, options(device('desktop at 1x'), () => {
      delete Element.prototype.requestFullscreen;
      delete Element.prototype.webkitRequestFullscreen;
    }));
  });

  test('in full screen the picture takes the screen, the help and status lines out of its way', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      const before = await box(page, '#canvas');
      await page.keyboard.press('Alt+Enter');
      await waitInPage(page, 'the full screen', () => document.fullscreenElement !== null && document.body.classList.contains('full'));
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      const found = await page.evaluate(() => ({
        keys: document.querySelector('.key-help').getClientRects().length, line: document.getElementById('line').getClientRects().length,
        canvas: document.getElementById('canvas').getBoundingClientRect().toJSON(), height: innerHeight,
        button: document.getElementById('fullscreen').getBoundingClientRect().toJSON(),
      }));
      assert.deepEqual([found.keys, found.line], [0, 0], 'the help or the status line is still there');
      assert.ok(found.canvas.height >= before.height, 'the picture shrank');
      assert.ok(!over(found.button, found.canvas) || found.canvas.width > 1200, 'the button is over the picture');
    }, DistDir, options(device('desktop 1280x1024')));
  });
});

describe('accessibility', () => {
  for (const name of ['desktop at 1x', 'upright phone']) {
    test(`${name}: no violation at the prompt, in flight and after the end; the page's buttons are the keyboard's after the end`, async () => {
      await withPage(async ({ page }) => {
        await waitForPrompt(page);
        assert.deepEqual(await violations(page), [], 'at the prompt');
        await page.keyboard.press('Space');
        await waitInPage(page, 'the flight', () => Module.ufoPage.gameScene === 'flight');
        assert.deepEqual(await violations(page), [], 'in flight');
        await page.keyboard.press('Escape');
        await waitInPage(page, 'the end', () => Module.ufoPage.exitCode !== null);
        assert.deepEqual(await violations(page), [], 'after the end');
        // Tab goes from button to button.
        const reached = new Set();
        for (let i = 0; i < 12; i++) {
          reached.add(await page.evaluate(() => document.activeElement.id));
          await page.keyboard.press('Tab');
        }
        for (const id of ['again', 'fullscreen']) assert.ok(reached.has(id), `${id} never had the focus: ${[...reached]}`);
        assert.equal(await page.evaluate(() => Module.ufoPage.exitCode), 0, 'Tab played again');
      }, DistDir, options(device(name)));
    });
  }
});

describe('when the page cannot start', () => {
  test('phone: the message takes the width, without the buttons or the tap hint', async () => {
    await withPage(async ({ page }) => {
      await waitInPage(page, 'the message', () => window.ufoFailure !== undefined);
      const found = await page.evaluate(() => ({
        width: document.getElementById('failure').getBoundingClientRect().width, viewport: innerWidth,
        shown: [...document.querySelectorAll('.pad button, #tap-hint, #readout')].filter((e) => e.getClientRects().length > 0).map((e) => e.id),
      }));
      assert.ok(found.width >= found.viewport - 1, `${found.width} of ${found.viewport}`);
      assert.deepEqual(found.shown, []);
    }, DistDir, options(device('upright phone'), () => { delete window.WebAssembly; }));
  });
});

describe('presents', () => {
  test('at a fractional scale a present hands the enlarged canvas only the rows that changed, and it shows the whole picture', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      assert.ok(await page.evaluate(() => Module.ufoPage.drawScale > 1));
      await page.evaluate(() => {
        const context = document.getElementById('canvas').getContext('2d');
        const real = context.drawImage.bind(context);
        window.rowsDrawn = [];
        context.drawImage = (...args) => {
          window.rowsDrawn.push(args.length === 9 ? args[4] : 480);
          return real(...args);
        };
      });
      await tapPicture(page);
      await waitInPage(page, '40 presents in flight', () => window.rowsDrawn.length >= 40);
      const rows = await page.evaluate(() => window.rowsDrawn);
      assert.ok(rows.filter((n) => n < 240).length >= rows.length - 2, `rows per present: ${rows}`);
      const same = await page.evaluate(() => {
        const canvas = document.getElementById('canvas');
        const k = canvas.width / 640;
        const big = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        const small = Module.ufoPage.picture().getContext('2d').getImageData(0, 0, 640, 480).data;
        for (let y = 0; y < 480; y++)
          for (let x = 0; x < 640; x += 3)
            for (let c = 0; c < 3; c++)
              if (big[((y * k + k - 1) * canvas.width + x * k + k - 1) * 4 + c] !== small[(y * 640 + x) * 4 + c]) return `${x},${y}`;
        return null;
      });
      assert.equal(same, null, 'the enlarged canvas differs from the picture');
    }, DistDir, options(device('upright phone')));
  });
});
