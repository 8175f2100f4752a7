// The page in a real headless Chromium: what it shows, the keys, the endings.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe } from 'node:test';
import {
  DistDir, GaugeAt, Ground, Height, Prompt, PromptAt, Rims, Sky, SourceDir, TextColor, Width,
  canvasPixels, endsWith, fuelOf, pictureComes, screenPalette, waitForPrompt, waitInPage, withPage,
  browserTest as test, engine,
} from './harness.js';
import { packBuild as packPage } from './builds.js';
import { framesPass, nextPicture, stays } from './waiting.js';

const Palette = screenPalette();

// Sends keys as the browser's own events, all in one task: the game sees them arrive together.
async function dispatchKeys(page, keys) {
  return page.evaluate((list) => list.map(([code, key]) => document.getElementById('canvas').dispatchEvent(
    new KeyboardEvent('keydown', { code, key, bubbles: true, cancelable: true }))), keys);
}

// A present hands the canvas only the rows that changed: at every display frame for half a
// second the canvas must still hold the game's whole picture as last presented. Null when it does,
// else where it did not.
async function canvasMismatch(page) {
  return page.evaluate(() => new Promise((resolve) => {
    let left = 30;
    function look() {
      const ufo = Module.ufoPage;
      const shown = ufo.picture().getContext('2d').getImageData(0, 0, 640, 480).data;
      const game = ufo.image.data;
      for (let i = 0; i < game.length; i++) {
        if (shown[i] !== game[i]) return resolve(`pixel ${i >> 2} after ${ufo.presentCount} presents`);
      }
      if (--left) requestAnimationFrame(look);
      else resolve(null);
    }
    requestAnimationFrame(look);
  }));
}

describe('the page', () => {
  test('loads without a console error and shows the scene in the game\'s exact colours', async () => {
    await withPage(async ({ page, consoleMessages, pageErrors }) => {
      await waitForPrompt(page);
      const picture = await canvasPixels(page);
      assert.ok(picture.textMatches(PromptAt[0], PromptAt[1], Prompt, Palette[TextColor], Palette[Sky]), 'the start prompt');
      assert.equal(picture.readText(GaugeAt[0], GaugeAt[1], 19, Palette[TextColor]), 'Üzemanyag : 200 l. ');
      assert.ok(picture.textMatches(GaugeAt[0], GaugeAt[1], 'Üzemanyag : 200 l.', Palette[TextColor], Palette[Ground]));
      for (let x = 0; x <= 150; x++) assert.ok(picture.is(x, Height - 1, Palette[Ground]), `gauge background at ${x}`);

      // Every column: sky from the top, then the rim lines, then ground fill down to the bottom.
      for (let x = 151; x < Width; x++) {
        let y = Height - 1;
        while (y > 0 && picture.is(x, y, Palette[Ground])) y--;
        assert.ok(y < Height - 1 - 10, `column ${x} has ground`);
        let rims = 0;
        while (y > 0 && Rims.some((rim) => picture.is(x, y, Palette[rim]))) { y--; rims++; }
        assert.ok(rims >= 1, `column ${x} has a rim line`);
        assert.ok(y > Height - 1 - 110, `column ${x}: the landscape is at most 99 high`);
        for (; y > PromptAt[1] + 8; y--) assert.ok(picture.is(x, y, Palette[Sky]) || x < 40, `sky at ${x},${y}`);
      }
      // The craft waits at its start, (0, 100), over the sky.
      assert.equal(picture.topmostThing(Palette[Sky]), 100);

      assert.deepEqual(pageErrors, []);
      assert.deepEqual(consoleMessages.filter((m) => m.type === 'error'), []);
      assert.match(await page.textContent('#keys'), /Esc/);

      // Installable: a manifest whose icons are the icon maker's pictures, and a favicon, whose
      // drawing the page gives the tab once its first picture is out.
      await waitInPage(page, 'the drawn icon', () => document.querySelector('link[rel=icon][type="image/svg+xml"]') !== null);
      const served = await page.evaluate(async () => {
        const link = document.querySelector('link[rel=manifest]').href;
        const manifest = await (await fetch(link)).json();
        const icons = [];
        for (const icon of manifest.icons) {
          const response = await fetch(new URL(icon.src, link));
          if (icon.type === 'image/svg+xml') {
            const picture = new Image();
            picture.src = URL.createObjectURL(await response.blob());
            await picture.decode();
            icons.push({ sizes: icon.sizes, ok: response.ok, svg: picture.naturalWidth > 0 });
            continue;
          }
          const view = new DataView(await response.arrayBuffer());
          icons.push({ sizes: icon.sizes, ok: response.ok, png: view.getUint32(0) === 0x89504e47,
            size: `${view.getUint32(16)}x${view.getUint32(20)}` });
        }
        const favicons = [];
        for (const favicon of document.querySelectorAll('link[rel=icon]')) {
          const response = await fetch(favicon.href);
          favicons.push(response.ok && response.headers.get('content-type'));
        }
        return { manifest, icons, favicons };
      });
      assert.equal(served.manifest.name, 'Ufo');
      assert.equal(served.manifest.start_url, './');
      assert.ok(served.icons.some((icon) => icon.size === '512x512') && served.icons.some((icon) => icon.size === '192x192'));
      for (const icon of served.icons) {
        if ('svg' in icon) assert.deepEqual(icon, { sizes: 'any', ok: true, svg: true });
        else assert.deepEqual(icon, { sizes: icon.size, ok: true, png: true, size: icon.size });
      }
      assert.deepEqual(served.favicons, ['image/svg+xml', 'image/png', 'image/png']);
    });
  });

  test('shows the screen at the largest whole scale that fits, crisp, and reduces it smoothly where that would waste a third', { needs: ['deviceScale'] }, async () => {
    // [viewport, device pixel ratio, CSS width shown, reduced]
    const cases = [[{ width: 800, height: 600 }, 1, 640, false], [{ width: 1400, height: 1100 }, 1, 1280, false],
      [{ width: 1280, height: 1024 }, 1.5, 1280 / 1.5, false], [{ width: 600, height: 400 }, 1, null, true],
      [{ width: 390, height: 844 }, 3, null, true]];
    for (const [viewport, ratio, shown, reduced] of cases) {
      await withPage(async ({ page }) => {
        await waitForPrompt(page);
        const box = await page.evaluate(() => {
          const canvas = document.getElementById('canvas');
          const shown = canvas.getBoundingClientRect();
          return { width: shown.width, height: shown.height, top: shown.top, bottom: shown.bottom,
            // The game's texts take their own line below the picture where its letters are too small.
            belowTop: document.getElementById(document.body.classList.contains('readout') ? 'readout' : 'below')
              .getBoundingClientRect().top - (document.body.classList.contains('readout') ? 4 : 0),
            rendering: getComputedStyle(canvas).imageRendering, backing: canvas.width, scale: Module.ufoPage.scale };
        });
        const what = `viewport ${viewport.width}x${viewport.height} at ${ratio}`;
        assert.ok(Math.abs(box.height - box.width * 3 / 4) < 1, `${what}: the picture keeps its shape`);
        if (!reduced) {
          assert.ok(Math.abs(box.width - shown) < 0.01, `${what}: ${box.width} wide`);
          assert.equal(box.rendering, 'pixelated', what);
          assert.equal(box.backing, 640, what);
        } else {
          // The whole width or height, enlarged to the next whole scale inside the canvas and reduced
          // by the browser.
          assert.ok(box.width > viewport.width - 2 || (box.top < 1 && box.bottom > box.belowTop - 1), `${what}: ${JSON.stringify(box)}`);
          assert.equal(box.rendering, 'auto', what);
          assert.equal(box.backing, 640 * Math.max(1, Math.ceil(box.width * ratio / 640)), what);
        }
        const picture = await canvasPixels(page);
        assert.ok(picture.textMatches(PromptAt[0], PromptAt[1], Prompt, Palette[TextColor], Palette[Sky]), `${what}: the prompt`);
        if (reduced) {
          // The enlarged canvas shows the same picture, pixel for pixel.
          const same = await page.evaluate(() => {
            const canvas = document.getElementById('canvas');
            const k = canvas.width / 640;
            const big = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
            const small = Module.ufoPage.picture().getContext('2d').getImageData(0, 0, 640, 480).data;
            for (let y = 0; y < 480; y += 7)
              for (let x = 0; x < 640; x += 5)
                for (let c = 0; c < 3; c++)
                  if (big[((y * k + k - 1) * canvas.width + x * k) * 4 + c] !== small[(y * 640 + x) * 4 + c]) return false;
            return true;
          });
          assert.ok(same, `${what}: the enlarged canvas`);
        }
      }, DistDir, { viewport, context: { deviceScaleFactor: ratio } });
    }
  });

  test('a key starts the flight; with no other key the craft crashes and the pieces keep moving; Esc ends with 0', async () => {
    await withPage(async ({ page, consoleMessages }) => {
      await waitForPrompt(page);
      await stays(async () => (await page.evaluate(() => Module.ufoPage.frameCount)) === 0, 300, 'no frame before a key');
      const still = await canvasPixels(page);
      assert.ok(still.textMatches(PromptAt[0], PromptAt[1], Prompt, Palette[TextColor], Palette[Sky]), 'the prompt waits');

      await page.keyboard.press('KeyA');
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 20);
      const promptGone = (picture) => picture.textMatches(PromptAt[0], PromptAt[1], ' '.repeat(Prompt.length), Palette[TextColor], Palette[Sky]);
      assert.ok(await pictureComes(page, promptGone, 5000), 'the prompt stayed');

      // Falling freely the craft is down in about two seconds; its pieces fly out far wider than it.
      const burst = await pictureComes(page, (picture) => picture.spread(Palette[Sky]) > 120, 10000);
      assert.ok(burst, 'the craft never burst into pieces');
      assert.ok(await nextPicture(page, burst), 'the pieces stopped');
      assert.equal(await canvasMismatch(page), null, 'the canvas differs from the presented picture');

      await page.keyboard.press('Escape');
      await endsWith(page, 0);
      const last = await canvasPixels(page);
      await stays(async () => (await canvasPixels(page)).equals(last), 300, 'the last picture after the end');
      assert.deepEqual(consoleMessages.filter((m) => m.type === 'error'), []);
    });
  });

  test('a held ArrowUp makes the craft climb and the gauge fall; Esc in flight ends with 0', async () => {
    await withPage(async ({ page, browser }) => {
      await waitForPrompt(page);
      await page.keyboard.press('ArrowUp'); // starts the flight
      // Held down, the key repeats about every 30 ms; the pictures are taken meanwhile.
      const release = await browser.holdKey('ArrowUp');
      const samples = [];
      // Sampled until the gauge has fallen by ten and the craft has climbed, however slowly a loaded
      // machine runs the frames.
      const enough = () => samples.length > 1 && samples[0].fuel - samples.at(-1).fuel >= 10 &&
        Math.min(...samples.map((s) => s.top)) < 100 - 20;
      let mismatch;
      try {
        for (const deadline = Date.now() + 30000; !enough() && Date.now() < deadline; await framesPass(page, 5)) {
          const picture = await canvasPixels(page);
          samples.push({ top: picture.topmostThing(Palette[Sky]), fuel: fuelOf(picture) });
        }
        // The craft and the gauge far below it change together.
        mismatch = await canvasMismatch(page);
      } finally {
        await release();
      }
      const fuels = samples.map((s) => s.fuel);
      assert.ok(!fuels.includes(null), `the gauge did not read: ${fuels}`);
      assert.deepEqual(fuels, [...fuels].sort((a, b) => b - a), 'the fuel went up');
      assert.ok(fuels[0] - fuels.at(-1) >= 10, `fuel ${fuels}`);
      const tops = samples.map((s) => s.top);
      assert.ok(Math.min(...tops) < 100 - 20, `the craft never climbed: ${tops}`);
      assert.equal(mismatch, null, 'the canvas differs from the presented picture');

      const keys = await page.evaluate(() => Module.ufoPage.keys);
      assert.deepEqual(keys[0], { code: 0, scan: 72, accepted: true });
      await page.keyboard.press('Escape');
      await endsWith(page, 0);
    });
  });

  test('keys follow the layout and the PC keyboard, fill the type-ahead of 15, and do not scroll the page', { needs: ['cdp'] }, async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      // A Hungarian keyboard's é key, as the browser gets it: the key value carries the layout's
      // character, 0x82 in code page 437.
      const cdp = await page.context().newCDPSession(page);
      const layoutKey = { key: 'é', code: 'Semicolon', windowsVirtualKeyCode: 186 };
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', text: 'é', ...layoutKey });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', ...layoutKey });
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
      const prevented = await dispatchKeys(page, [
        ['Numpad4', 'ArrowLeft'], ['Numpad4', '4'], ['KeyH', 'H'], ['Space', ' '], ['ArrowDown', 'ArrowDown'],
        ['F5', 'F5'], ['ShiftLeft', 'Shift'], ['Quote', 'Dead'],
      ]);
      const keys = (await page.evaluate(() => Module.ufoPage.keys)).map((k) => [k.code, k.scan]);
      assert.deepEqual(keys, [[0x82, 0], [0, 75], [0x34, 0], [0x48, 0], [0x20, 0], [0, 80], [0, 63]]);
      // dispatchEvent is false when the page took the key from the browser.
      assert.deepEqual(prevented, [false, false, false, false, false, true, true, true]);

      await page.keyboard.press('Escape');
      await endsWith(page, 0);
    });
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      const twenty = Array.from({ length: 20 }, () => ['KeyX', 'x']);
      await dispatchKeys(page, twenty);
      const accepted = (await page.evaluate(() => Module.ufoPage.keys)).map((k) => k.accepted);
      assert.deepEqual(accepted, [...Array(15).fill(true), ...Array(5).fill(false)]);
    });
  });

  test('Alt+Enter and the button toggle the full screen without reaching the game; the button also leaves it', { needs: ['fullscreen'] }, async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      await page.keyboard.press('Alt+Enter');
      await waitInPage(page, 'the full screen', () => document.fullscreenElement !== null);
      await page.keyboard.press('Alt+Enter');
      await waitInPage(page, 'the window again', () => document.fullscreenElement === null);
      await page.click('#fullscreen');
      await waitInPage(page, 'the full screen from the button', () => document.fullscreenElement !== null);
      assert.equal(await page.isVisible('#fullscreen'), true, 'the button is there in the full screen');
      await page.click('#fullscreen');
      await waitInPage(page, 'the window again from the button', () => document.fullscreenElement === null);
      assert.deepEqual(await page.evaluate(() => Module.ufoPage.keys), []);
      assert.equal(await page.evaluate(() => Module.ufoPage.frameCount), 0, 'the game started');
    });
  });

  test('a click beside the picture or on the text keeps the keys the game\'s', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      await page.mouse.click(3, 3); // the black border
      await page.keyboard.press('Space');
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
      await page.click('#keys', { position: { x: 2, y: 2 } });
      await page.click('#line');
      const before = fuelOf(await canvasPixels(page));
      for (let i = 0; i < 5; i++) await page.keyboard.press('ArrowUp');
      const after = await pictureComes(page, (picture) => fuelOf(picture) <= before - 5, 3000);
      assert.ok(after, `the thruster did not fire after the clicks: fuel ${before}`);
      await page.keyboard.press('Escape');
      await endsWith(page, 0);
    });
  });

  test('Play again, Enter or the space bar start a new game after the end; the help line names the real keys', async () => {
    for (const again of ['click', 'Enter', 'Space']) {
      await withPage(async ({ page }) => {
        await waitForPrompt(page);
        assert.match(await page.textContent('#keys'), /Arrows \(or Shift\+H, K, M\)/);
        await page.keyboard.press('Escape'); // answers the prompt
        await page.keyboard.press('Escape'); // ends the flight
        await endsWith(page, 0);
        // The new game is a new page: the old one, still there while the reload begins, is marked.
        await page.evaluate(() => { window.ufoEndedPage = true; });
        if (again === 'click') await page.click('#again');
        else await page.keyboard.press(again);
        await waitInPage(page, 'the new game\'s start prompt',
          () => !window.ufoEndedPage && Module.ufoPage && Module.ufoPage.firstPresentAt > 0);
        assert.equal(await page.evaluate(() => Module.ufoPage.exitCode), null);
        assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('again')).visibility), 'hidden', again);
        const picture = await canvasPixels(page);
        assert.ok(picture.textMatches(PromptAt[0], PromptAt[1], Prompt, Palette[TextColor], Palette[Sky]), again);
      });
    }
  });

  // What each engine gives a page that is not cross-origin isolated: Chromium a clock of a tenth
  // of a millisecond and a wait that keeps fractions; Firefox and WebKit whole milliseconds.
  // The finest wait each engine keeps, on a page isolated from other sites (where shared memory
  // is for) or not, and what the pauses sleep on there: Chromium holds the page's own timers back
  // after a key until its next display frame, so where its page has no fine wait the pauses sleep
  // on the worker's timer; where no worker starts, or while the page is hidden (where the browser
  // slows the page's own timer, and so the game), on the page's own.
  const Finest = {
    chromium: { wholeMsClock: false, fractions: false, source: 'worker timer',
      isolated: { wholeMsClock: false, fractions: true, source: 'fine wait' } },
    firefox: { wholeMsClock: true, fractions: false, source: 'timer' },
    webkit: { wholeMsClock: true, fractions: false, source: 'timer' },
  };
  const Isolated = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
  const NoWorker = () => { window.Worker = undefined; };
  const Hidden = () => { Object.defineProperty(Document.prototype, 'hidden', { get: () => true }); };
  const Pages = [
    { isolated: false },
    { isolated: true },
    { isolated: false, initScript: NoWorker, where: ' where no worker starts' },
    { isolated: false, initScript: Hidden, where: ' while the page is hidden' },
  ];
  for (const { isolated, initScript, where: told } of Pages) {
    const noWorker = initScript !== undefined;
    const skip = isolated && !Finest[engine.name].isolated ? 'its isolated page is not told apart here'
      : noWorker && Finest[engine.name].source !== 'worker timer' ? 'its pauses sleep on no worker' : false;
    const where = isolated ? ' on an isolated page' : told || '';
    test(`a pause sleeps on the finest wait the engine keeps${where}, a key wakes it and it sleeps again for what is left, and it never ends before its time on the page's clock`, { skip }, async () => {
      await withPage(async ({ page }) => {
        const finest = isolated ? Finest[engine.name].isolated : Finest[engine.name];
        const source = noWorker ? 'timer' : finest.source;
        await waitForPrompt(page);
        assert.equal(await page.evaluate(() => self.crossOriginIsolated === true), isolated);
        const step = await page.evaluate(() => Module.ufoPage.clockStepUs);
        assert.equal(step >= 1000, finest.wholeMsClock, `a clock step of ${step} µs`);
        await page.keyboard.press('Space');
        await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 0);
        // The fractional wait is tried now and then while the game pauses until one short wait
        // shows it (a busy machine only delays it); the worker answers once the first picture is out.
        if (finest.fractions) await waitInPage(page, 'a wait that keeps fractions', () => Module.ufoPage.timerTakesFractions, undefined, 60000);
        if (source === 'worker timer') await waitInPage(page, 'the worker\'s timer', () => Module.ufoPage.wakeSource === 'worker timer');
        const known = await page.evaluate(() => Module.ufoPage.frameCount);
        await waitInPage(page, 'frames on that wait', (from) => Module.ufoPage.frameCount > from + 20, known);
        const before = await page.evaluate(() => [Module.ufoPage.frameCount, Module.ufoPage.keyWakes]);
        // Keys that keep the craft aloft, each coming while the game sleeps in a pause, almost
        // always: the game's frame is its pause but for a fraction of a millisecond.
        for (const key of ['ArrowUp', 'ArrowLeft', 'ArrowUp', 'ArrowRight', 'ArrowUp', 'ArrowLeft', 'ArrowUp', 'ArrowRight']) {
          await page.keyboard.press(key);
          await framesPass(page, 4);
        }
        await waitInPage(page, 'frames after the keys', (n) => Module.ufoPage.frameCount > n, before[0] + 100);
        const { periods, fineSleeps, workerSleeps, fractions, wakeSource, keyWakes } = await page.evaluate((from) => {
          const ufo = Module.ufoPage;
          const times = ufo.frameTimes;
          const out = [];
          for (let i = from + 1; i < ufo.frameCount; i++) out.push(times[i % times.length] - times[(i - 1) % times.length]);
          return { periods: out, fineSleeps: ufo.fineSleeps, workerSleeps: ufo.workerSleeps, fractions: ufo.timerTakesFractions,
            wakeSource: ufo.wakeSource, keyWakes: ufo.keyWakes };
        }, before[0]);
        assert.equal(fractions, finest.fractions);
        assert.equal(wakeSource, source);
        assert.equal(fineSleeps > 0, source === 'fine wait', `${fineSleeps} sleeps on the fractional wait`);
        assert.equal(workerSleeps > 0, source === 'worker timer', `${workerSleeps} sleeps on the worker's timer`);
        assert.ok(keyWakes - before[1] >= 4, `${keyWakes - before[1]} of 8 keys woke a pause`);
        // A frame is the game's work and a pause of 10 ms, read on the same clock, keys or not.
        assert.ok(Math.min(...periods) >= 10 - 1e-6, `a frame of ${Math.min(...periods)} ms`);
        await page.keyboard.press('Escape');
        await endsWith(page, 0);
      }, DistDir, { ...(isolated ? { headers: Isolated } : {}), ...(initScript ? { initScript } : {}) });
    });
  }

  test('the loading line gives way for good to the game\'s own, however late its timer ticks', async () => {
    // Every line the status shows is kept, and each change the loader did not make is followed at
    // once by a tick of every timer still running, as on a machine too busy to keep them apart.
    const LateTicks = () => {
      const live = new Map();
      const setEvery = window.setInterval;
      const clearEvery = window.clearInterval;
      window.setInterval = (fn, ms, ...rest) => {
        const id = setEvery(fn, ms, ...rest);
        live.set(id, fn);
        return id;
      };
      window.clearInterval = (id) => {
        live.delete(id);
        clearEvery(id);
      };
      window.statusLines = [];
      document.addEventListener('DOMContentLoaded', () => {
        const status = document.getElementById('status');
        // Each line as it was set, however quickly the next one followed.
        new MutationObserver((records) => {
          let other = false;
          for (const record of records) {
            const text = record.type === 'characterData' ? record.target.data : [...record.addedNodes].map((node) => node.textContent).join('');
            window.statusLines.push(text);
            if (!text.startsWith('Loading')) other = true;
          }
          if (other) for (const fn of [...live.values()]) fn();
        }).observe(status, { childList: true, characterData: true, subtree: true });
      });
    };
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      const lines = await page.evaluate(() => window.statusLines);
      assert.ok(lines.includes('Starting\u2026'), `the status showed ${JSON.stringify(lines)}`);
      assert.deepEqual(lines.slice(lines.indexOf('Starting\u2026')), ['Starting\u2026', ''],
        'after the files were in, the status showed more than the start and the game\'s empty line');
      assert.equal(await page.textContent('#status'), '');
    }, DistDir, { initScript: LateTicks });
  });
});

// The run-time error line for an error site named in the game's source.
function runtimeLine(number, file, site) {
  const source = fs.readFileSync(path.join(SourceDir, file), 'utf8');
  const [, segment, offset] = new RegExp(`${site}\\{0x([0-9A-F]{4}), 0x([0-9A-F]{4})\\}`).exec(source);
  return `Runtime error ${String(number).padStart(3, '0')} at ${segment}:${offset}.`;
}

describe('pages built with other game files', () => {
  let root;
  before(() => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'ufo-web-files-'));
  });
  after(() => fs.rmSync(root, { recursive: true, force: true }));

  const broken = [
    { name: 'a cut ufo.bmp', exitCode: 100, file: 'sprite/bitmap.cpp', site: 'ReadPixelSite', about: /ufo\.bmp/,
      change: (files) => {
        const craft = fs.readFileSync(path.join(files, 'ufo.bmp'));
        fs.writeFileSync(path.join(files, 'ufo.bmp'), craft.subarray(0, craft.length - 700));
      } },
    { name: 'no Ufo.pal', exitCode: 2, file: 'game/entry.cpp', site: 'PaletteOpenSite', about: /Ufo\.pal/,
      change: (files) => fs.rmSync(path.join(files, 'Ufo.pal')) },
  ];
  for (const { name, exitCode, file, site, about, change } of broken) {
    test(`${name}: the run-time error line, the diagnostic and exit code ${exitCode}`, async () => {
      const line = runtimeLine(exitCode, file, site);
      await withPage(async ({ page, consoleMessages }) => {
        await endsWith(page, exitCode);
        const details = await page.textContent('#details');
        assert.equal(details.split('\n')[0], line);
        assert.match(details, about);
        assert.ok(consoleMessages.some((m) => m.type === 'log' && m.text === line), 'the line on the console');
        assert.ok(consoleMessages.some((m) => m.type === 'error' && about.test(m.text)), 'the diagnostic on the console');
      }, packPage(root, name.replace(/\W+/g, '-'), change));
    });
  }

  test('upper-case names are found as on the game\'s own system', async () => {
    const dist = packPage(root, 'upper-case', (files) => {
      for (const file of ['ufo.bmp', 'firedn1.bmp', 'crash7.bmp']) fs.renameSync(path.join(files, file), path.join(files, file.toUpperCase()));
    });
    await withPage(async ({ page, consoleMessages }) => {
      await waitForPrompt(page);
      await page.keyboard.press('ArrowUp'); // the flight reads firedn1.bmp in its first frame
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 10);
      assert.equal(await page.evaluate(() => Module.ufoPage.exitCode), null);
      assert.deepEqual(consoleMessages.filter((m) => m.type === 'error'), []);
    }, dist);
  });
});
