// The page on other devices and in other deployments: every window size, touch screens, gamepads,
// offline play from a sub-path, and what the page says when it cannot start.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe } from 'node:test';
import {
  DistDir, Prompt, PromptAt, Sky, TextColor, canvasPixels, endsWith, fuelOf, openPage, pause,
  screenPalette, waitForPrompt, waitInPage, withPage, withTimeout,
  browserTest as test,
} from './harness.js';
import { framesPass, stays } from './waiting.js';
import { sealPage } from './builds.js';

const Palette = screenPalette();
const Up = [0, 72];
const Left = [0, 75];
const Right = [0, 77];
const Escape = [27, 1];

// Where the picture and the page's text and buttons are, in CSS pixels, and what overlaps what.
function layout() {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  };
  const canvas = box(document.getElementById('canvas'));
  const shown = (element) => element.getClientRects().length > 0 && getComputedStyle(element).visibility !== 'hidden';
  const over = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;
  const parts = [...document.querySelectorAll('#keys, #status, #again, #details, #fullscreen, .pad button')].filter(shown);
  return {
    canvas,
    viewport: { width: innerWidth, height: innerHeight },
    inside: canvas.left >= -0.5 && canvas.top >= -0.5 && canvas.right <= innerWidth + 0.5 && canvas.bottom <= innerHeight + 0.5,
    textInside: parts.every((part) => { const b = box(part); return b.top >= -0.5 && b.bottom <= innerHeight + 0.5; }),
    overPicture: parts.filter((part) => over(box(part), canvas)).map((part) => part.id || part.textContent),
    buttons: Object.fromEntries([...document.querySelectorAll('.pad button')].filter(shown).map((b) => [b.id, box(b)])),
  };
}

const middle = (b) => [(b.left + b.right) / 2, (b.top + b.bottom) / 2];

async function touches(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
}

// The touch screen's Esc ends the game only when held: held until the game has ended.
async function holdEsc(page, cdp, button) {
  await touches(cdp, 'touchStart', [middle(button)]);
  await waitInPage(page, 'the end after Esc was held', () => Module.ufoPage.exitCode !== null);
  await touches(cdp, 'touchEnd', []);
}

// The presses the game was given, as [char, scan] pairs.
const pressesOf = async (page) => (await page.evaluate(() => Module.ufoPage.keys)).map((k) => [k.code, k.scan]);
const count = (presses, key) => presses.filter((p) => p[0] === key[0] && p[1] === key[1]).length;

describe('the layout', () => {
  test('at every size and ratio the whole picture is in the window, no text on it, and nothing moves at the end', { needs: ['cdp'] }, async () => {
    const sizes = [[800, 600], [1280, 1024], [1920, 1080], [390, 844], [844, 390]];
    const ratios = [1, 1.25, 1.5, 2, 3];
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      const cdp = await page.context().newCDPSession(page);
      const measure = async (when) => {
        const seen = new Map();
        for (const [width, height] of sizes)
          for (const ratio of ratios) {
            await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: false });
            await waitInPage(page, `${width}x${height} at ${ratio}`, ([w, h, r]) => innerWidth === w && innerHeight === h &&
              devicePixelRatio === r, [width, height, ratio]);
            // What the new size moves settles within two display frames.
            await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
            const found = await page.evaluate(layout);
            const what = `${width}x${height} at ${ratio}, ${when}`;
            assert.ok(found.inside, `${what}: the picture leaves the window: ${JSON.stringify(found.canvas)}`);
            assert.ok(found.textInside, `${what}: text outside the window`);
            assert.deepEqual(found.overPicture, [], `${what}: text over the picture`);
            seen.set(`${width}x${height}@${ratio}`, found.canvas);
          }
        return seen;
      };
      const before = await measure('at the prompt');
      await page.keyboard.press('Escape');
      await page.keyboard.press('Escape');
      await endsWith(page, 0);
      const after = await measure('after the end');
      for (const [size, where] of before) assert.deepEqual(after.get(size), where, `${size}: the picture moved at the end`);
    });
  });
});

describe('a touch screen', () => {
  const phone = (width, height) => ({ viewport: { width, height }, context: { hasTouch: true, isMobile: true, deviceScaleFactor: 3 } });

  test('upright phone: thrusters below the picture, Esc above it; a tap starts, a held arrow repeats and burns fuel, two fingers hold two keys, a finger slid off lets go, Esc ends, a tap plays again', { needs: ['touch', 'cdp'] }, async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      const where = await page.evaluate(layout);
      assert.deepEqual(Object.keys(where.buttons).sort(), ['touch-esc', 'touch-left', 'touch-right', 'touch-up']);
      assert.ok(where.inside, 'the picture is in the window');
      assert.deepEqual(where.overPicture, []);
      for (const [name, button] of Object.entries(where.buttons)) {
        if (name === 'touch-esc') assert.ok(button.bottom <= where.canvas.top, 'Esc is above the picture');
        else assert.ok(button.top >= where.canvas.bottom, `${name} is below the picture`);
        assert.ok(button.bottom <= where.viewport.height && button.right <= where.viewport.width, `${name} is in the window`);
        assert.ok(button.right - button.left >= 44, `${name} is big enough for a finger`);
      }
      assert.ok(where.canvas.right - where.canvas.left > 380, 'the picture takes the width');
      assert.equal(await page.isVisible('.touch-help'), true);
      // The buttons never scroll, zoom or select text.
      assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.pad button')].map((b) => {
        const style = getComputedStyle(b);
        return [style.touchAction, style.userSelect || style.webkitUserSelect];
      })), Array(4).fill(['none', 'none']));

      const cdp = await page.context().newCDPSession(page);
      await page.touchscreen.tap(...middle(where.canvas));
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
      // The tap on the picture was one key, the start.
      assert.equal((await pressesOf(page)).length, 1);

      // A held ↑: a press at once, then the PC's repeat; the fuel goes down and the craft climbs.
      // Watched for as long as a loaded machine takes to show it all (the rhythm itself is the
      // shared repeat's, tested on a fake clock).
      const up = middle(where.buttons['touch-up']);
      const fuel0 = fuelOf(await canvasPixels(page));
      await touches(cdp, 'touchStart', [up]);
      await waitInPage(page, 'the first press', () => Module.ufoPage.keys.length >= 2);
      const tops = [];
      let fuel1 = fuel0;
      const shown = async () => count(await pressesOf(page), Up) >= 10 && fuel0 - fuel1 >= 10 && tops.length > 5 &&
        Math.min(...tops.slice(-5)) < Math.max(...tops);
      for (const until = Date.now() + 30000; !(await shown()); await framesPass(page, 5)) {
        assert.ok(Date.now() < until, `held for 30 s: ${count(await pressesOf(page), Up)} presses, fuel ${fuel0} -> ${fuel1}, the craft's tops ${tops}`);
        const picture = await canvasPixels(page);
        tops.push(picture.topmostThing(Palette[Sky]));
        fuel1 = fuelOf(picture);
      }
      assert.equal(await page.evaluate(() => document.getElementById('touch-up').classList.contains('held')), true);
      await touches(cdp, 'touchEnd', []);
      const held = await pressesOf(page);
      await stays(async () => count(await pressesOf(page), Up) === count(held, Up), 300,
        'the up arrow after the finger was lifted');

      // ↑ and ← at once: both pressed at once, as two keys on a keyboard, and the last one repeats.
      const left = middle(where.buttons['touch-left']);
      const before2 = (await pressesOf(page)).length;
      await touches(cdp, 'touchStart', [up, left]);
      await waitInPage(page, 'the left arrow\'s repeats', (n) => Module.ufoPage.keys.slice(n).filter((k) => k.scan === 75).length >= 3, before2);
      await touches(cdp, 'touchEnd', []);
      const both = (await pressesOf(page)).slice(before2);
      assert.deepEqual(both.slice(0, 2).sort(), [Up, Left].sort(), `both pressed first: ${JSON.stringify(both)}`);
      assert.equal(count(both, Up), 1, 'only the key pressed last repeats');
      assert.ok(count(both, Left) >= 3, `the left arrow repeated: ${JSON.stringify(both)}`);

      // A finger slid off the button lets it go.
      const before3 = (await pressesOf(page)).length;
      await touches(cdp, 'touchStart', [up]);
      await touches(cdp, 'touchMove', [[up[0], where.canvas.top + 20]]);
      await waitInPage(page, 'the press', (n) => Module.ufoPage.keys.length > n, before3);
      // Longer than the repeat's first delay.
      await stays(async () => JSON.stringify((await pressesOf(page)).slice(before3)) === JSON.stringify([Up]), 800,
        'one press of the button the finger slid off');
      assert.equal(await page.evaluate(() => document.getElementById('touch-up').classList.contains('held')), false);
      await touches(cdp, 'touchEnd', []);

      await holdEsc(page, cdp, where.buttons['touch-esc']);
      await endsWith(page, 0);
      assert.deepEqual(await page.evaluate(layout).then((after) => after.canvas), where.canvas, 'the picture moved at the end');
      await page.touchscreen.tap(...middle(where.canvas));
      await waitForPrompt(page);
      assert.equal(await page.evaluate(() => Module.ufoPage.exitCode), null);
    }, DistDir, phone(390, 844));
  });

  test('phone on its side: thrusters beside the picture, Esc in the other corner; a tap starts, a held Esc ends', { needs: ['touch', 'cdp'] }, async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      const where = await page.evaluate(layout);
      assert.ok(where.inside);
      assert.deepEqual(where.overPicture, []);
      for (const name of ['touch-left', 'touch-right'])
        assert.ok(where.buttons[name].right <= where.canvas.left, `${name} left of the picture`);
      assert.ok(where.buttons['touch-up'].left >= where.canvas.right, 'touch-up right of the picture');
      assert.ok(where.buttons['touch-esc'].right <= where.canvas.left && where.buttons['touch-esc'].bottom < where.buttons['touch-left'].top,
        'Esc left of the picture, above the side thrusters');
      // Fractional: the whole height of the room, nearly twice the picture in device pixels.
      assert.ok(await page.evaluate(() => Module.ufoPage.scale) > 1.8);
      await page.touchscreen.tap(...middle(where.canvas));
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
      await holdEsc(page, await page.context().newCDPSession(page), where.buttons['touch-esc']);
      await endsWith(page, 0);
    }, DistDir, phone(844, 390));
  });

  test('every touch button gives its own key, Esc included', { needs: ['touch', 'cdp'] }, async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      const where = await page.evaluate(layout);
      const cdp = await page.context().newCDPSession(page);
      await page.touchscreen.tap(...middle(where.canvas));
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
      for (const [name, key] of [['touch-up', Up], ['touch-left', Left], ['touch-right', Right], ['touch-esc', Escape]]) {
        const before = (await pressesOf(page)).length;
        await touches(cdp, 'touchStart', [middle(where.buttons[name])]);
        await waitInPage(page, name, (n) => Module.ufoPage.keys.length > n, before, 3000);
        await touches(cdp, 'touchEnd', []);
        assert.deepEqual((await pressesOf(page))[before], key, name);
      }
      await endsWith(page, 0);
    }, DistDir, phone(390, 844));
  });

  test('on a desktop without touch there are no buttons, and a mouse click on the picture is no key', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      assert.deepEqual((await page.evaluate(layout)).buttons, {});
      await page.click('#canvas');
      await stays(async () => (await page.evaluate(() => Module.ufoPage.keys)).length === 0, 200, 'no key from the click');
    });
  });
});

// A stand-in for the browser's gamepads: window.pads.connect(index) plugs one in (standard mapping,
// nothing held), pads.unplug(index) takes it out, pads.button(index, number, down) and
// pads.stick(index, x, y) move it. pads.asked counts the page's calls for the pads, pads.listened
// the gamepad listeners it added.
const GamepadStandIn = () => {
  const list = [];
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => {
      window.pads.asked++;
      return list.slice();
    },
  });
  const listen = window.addEventListener;
  window.addEventListener = function (type, ...rest) {
    if (String(type).startsWith('gamepad')) window.pads.listened++;
    return listen.call(this, type, ...rest);
  };
  window.pads = {
    asked: 0,
    listened: 0,
    unplug(index) {
      const pad = list[index];
      delete list[index];
      window.dispatchEvent(Object.assign(new Event('gamepaddisconnected'), { gamepad: pad }));
    },
    connect(index) {
      list[index] = { index, id: 'stand-in', connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
      window.dispatchEvent(new Event('gamepadconnected'));
    },
    button(index, number, down) {
      list[index].buttons[number] = { pressed: down, touched: down, value: down ? 1 : 0 };
    },
    stick(index, x, y) {
      list[index].axes = [x, y, 0, 0];
    },
  };
};

describe('gamepads', () => {
  // Listening for pads keeps the browser polling their devices: a page at rest does not.
  test('the page neither asks for pads nor listens for them before a key, click or touch, and polls only while a pad is there', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      await stays(async () => JSON.stringify(await page.evaluate(() => [window.pads.asked, window.pads.listened,
        Module.ufoPage.padsHeard()])) === '[0,0,false]', 300, 'no asking for pads nor listening at rest');
      await page.click('#canvas');
      await waitInPage(page, 'the page to listen', () => Module.ufoPage.padsHeard());
      assert.ok(await page.evaluate(() => window.pads.listened >= 1), 'no gamepad listener after the click');
      assert.equal(await page.evaluate(() => Module.ufoPage.padPolling()), false, 'polling with no pad');
      await page.evaluate(() => window.pads.connect(0));
      await waitInPage(page, 'the polling', () => Module.ufoPage.padPolling());
      await page.evaluate(() => window.pads.unplug(0));
      await waitInPage(page, 'the polling to stop', () => !Module.ufoPage.padPolling());
      const asked = await page.evaluate(() => window.pads.asked);
      await stays(async () => (await page.evaluate(() => window.pads.asked)) === asked, 300, 'asked for pads with none there');
    }, DistDir, { initScript: GamepadStandIn });
  });

  test('a gamepad connected after the load and a click: A starts, the D-pad and the stick give arrows, other buttons the space bar, Back ends, Start plays again', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      await page.click('#canvas');
      await page.evaluate(() => window.pads.connect(0));
      const step = async (what, act, expected) => {
        const before = (await pressesOf(page)).length;
        await page.evaluate(act);
        await waitInPage(page, what, (n) => Module.ufoPage.keys.length > n, before);
        await stays(async () => JSON.stringify((await pressesOf(page)).slice(before)) === JSON.stringify(expected), 100,
          `${what}: ${JSON.stringify(expected)} and nothing more`);
      };
      await step('A at the prompt', () => window.pads.button(0, 0, true), [Up]);
      await page.evaluate(() => window.pads.button(0, 0, false));
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
      await step('the D-pad left', () => { window.pads.button(0, 14, true); }, [Left]);
      await page.evaluate(() => window.pads.button(0, 14, false));
      await step('the stick to the right', () => window.pads.stick(0, 0.9, 0), [[0, 77]]);
      // The stick stays pushed: the repeat follows after half a second.
      await waitInPage(page, 'the stick\'s repeat', () => Module.ufoPage.keys.filter((k) => k.scan === 77).length >= 3);
      await page.evaluate(() => window.pads.stick(0, 0.2, 0));
      await step('X', () => window.pads.button(0, 2, true), [[32, 57]]);
      await page.evaluate(() => window.pads.button(0, 2, false));
      await step('Back', () => window.pads.button(0, 8, true), [[27, 1]]);
      await endsWith(page, 0);
      await page.evaluate(() => window.pads.button(0, 8, false));
      await page.evaluate(() => window.pads.button(0, 9, true));
      await waitInPage(page, 'a new game', () => Module.ufoPage && Module.ufoPage.exitCode === null && Module.ufoPage.firstPresentAt > 0);
    }, DistDir, { initScript: GamepadStandIn });
  });

  test('every direction of the stick and the D-pad, and every button, gives its own key', async () => {
    await withPage(async ({ page }) => {
      await waitForPrompt(page);
      await page.keyboard.press('Space');
      await page.evaluate(() => window.pads.connect(1));
      await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
      const Down = [0, 80], Space = [32, 57], Enter = [13, 28];
      const rows = [
        ['the stick up', { stick: [0, -0.8] }, Up],
        ['the stick left', { stick: [-0.8, 0] }, Left],
        ['the stick right', { stick: [0.8, 0] }, Right],
        ['the stick down', { stick: [0, 0.8] }, Down],
        ['the D-pad up', { button: 12 }, Up],
        ['the D-pad down', { button: 13 }, Down],
        ['the D-pad left', { button: 14 }, Left],
        ['the D-pad right', { button: 15 }, Right],
        ['A', { button: 0 }, Up],
        ['Start', { button: 9 }, Enter],
        ...[1, 2, 3, 4, 5, 6, 7, 10, 11, 16].map((n) => [`button ${n}`, { button: n }, Space]),
      ];
      for (const [what, act, key] of rows) {
        const before = (await pressesOf(page)).length;
        await page.evaluate((act) => {
          if (act.stick) window.pads.stick(1, ...act.stick);
          else window.pads.button(1, act.button, true);
        }, act);
        await waitInPage(page, what, (n) => Module.ufoPage.keys.length > n, before, 3000);
        assert.deepEqual((await pressesOf(page))[before], key, what);
        await page.evaluate((act) => {
          if (act.stick) window.pads.stick(1, 0, 0);
          else window.pads.button(1, act.button, false);
        }, act);
      }
      await page.evaluate(() => window.pads.button(1, 8, true));
      await endsWith(page, 0);
    }, DistDir, { initScript: GamepadStandIn });
  });
});

// A copy of the built page, changed.
function copyDist(root, name, change = () => {}) {
  const dist = path.join(root, name);
  fs.cpSync(DistDir, dist, { recursive: true });
  change(dist);
  return dist;
}

describe('deployment', () => {
  let root;
  before(() => {
    root = fs.mkdtempSync(path.join(os.tmpdir(), 'ufo-web-deploy-'));
  });
  after(() => fs.rmSync(root, { recursive: true, force: true }));

  test('from a sub-path, offline after one visit; a new build replaces the kept one at the next visit', async () => {
    const dist = copyDist(root, 'offline');
    const version = /"version":"([0-9a-f]+)"/.exec(fs.readFileSync(path.join(dist, 'sw.js'), 'utf8'))[1];
    const session = await openPage(dist, { prefix: '/games/ufo/' });
    const { page, browser, server } = session;
    try {
      await withTimeout(offlineVisits(), 100000, 'the visits');
    } finally {
      await session.close();
    }
    async function offlineVisits() {
      assert.match(page.url(), /\/games\/ufo\/$/);
      await waitForPrompt(page);
      await waitInPage(page, 'the service worker', () => navigator.serviceWorker.controller !== null, undefined, 15000);
      assert.equal(await page.evaluate(() => navigator.serviceWorker.controller.scriptURL.replace(location.origin, '')), '/games/ufo/sw.js');

      // A new build: every stamped file gets the new version, and the page says which one it is.
      const next = version.split('').reverse().join('');
      for (const name of ['index.html', 'sw.js', 'manifest.webmanifest']) {
        const file = path.join(dist, name);
        fs.writeFileSync(file, fs.readFileSync(file, 'utf8').replaceAll(version, next));
      }
      const index = path.join(dist, 'index.html');
      fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>Ufo</title>', '<title>Ufo, the next build</title>'));
      sealPage(dist);
      await page.reload({ waitUntil: 'load' });
      assert.equal(await page.title(), 'Ufo, the next build');
      await waitForPrompt(page);
      const keptAlone = () => page.evaluate(async (kept) => {
        const names = await caches.keys();
        return names.length === 1 && names[0].endsWith(kept);
      }, next);
      for (const until = Date.now() + 15000; !(await keptAlone()); await pause(50))
        assert.ok(Date.now() < until, 'the new build was never kept alone');

      // The network gone: the server is stopped and the browser is offline.
      await browser.setOffline(true);
      await server.close();
      await page.reload({ waitUntil: 'load' });
      assert.equal(await page.title(), 'Ufo, the next build');
      await waitForPrompt(page);
      await page.keyboard.press('ArrowUp');
      await waitInPage(page, 'the flight offline', () => Module.ufoPage.frameCount > 20);
      const picture = await canvasPixels(page);
      assert.ok(!picture.textMatches(PromptAt[0], PromptAt[1], Prompt, Palette[TextColor], Palette[Sky]), 'still the prompt');
    }
  });

  const faults = [
    { name: 'no ufo.data', change: (dist) => fs.rmSync(path.join(dist, 'ufo.data')), says: /The server has no ufo\.data \(404 Not Found\)/ },
    { name: 'no ufo.wasm', change: (dist) => fs.rmSync(path.join(dist, 'ufo.wasm')), says: /The server has no ufo\.wasm \(404 Not Found\)/ },
    { name: 'no ufo.js', change: (dist) => fs.rmSync(path.join(dist, 'ufo.js')), says: /The server has no ufo\.js \(404 Not Found\)/ },
    { name: 'no ufo-data.js', change: (dist) => fs.rmSync(path.join(dist, 'ufo-data.js')), says: /The server has no ufo-data\.js \(404 Not Found\)/ },
    { name: 'a damaged ufo.wasm', change: (dist) => fs.writeFileSync(path.join(dist, 'ufo.wasm'), 'not a program'),
      says: /ufo\.wasm is damaged on the server: it has 13 bytes where this build.s has \d+/ },
    // Another program that compiles: the page compiles while the bytes arrive, and must still
    // refuse it by its check, never starting it.
    { name: 'a ufo.wasm of other bytes that compiles', change: (dist) => {
      const program = fs.readFileSync(path.join(dist, 'ufo.wasm'));
      fs.writeFileSync(path.join(dist, 'ufo.wasm'), Buffer.concat([program, Buffer.from([0, 5, 4, 0x6d, 0x6f, 0x72, 0x65])]));
    }, initScript: () => {
      window.ufoInstances = 0;
      const instantiate = WebAssembly.instantiate;
      WebAssembly.instantiate = function (...args) {
        window.ufoInstances++;
        return instantiate.apply(this, args);
      };
    }, says: /ufo\.wasm is damaged on the server: it has \d+ bytes where this build.s has \d+/, started: 0 },
    { name: 'no WebAssembly', initScript: () => { delete window.WebAssembly; }, says: /cannot run WebAssembly/ },
  ];
  for (const { name, change, initScript, says, started } of faults) {
    test(`${name}: the page says what failed and what to do`, async () => {
      const dist = change ? copyDist(root, name.replace(/\W+/g, '-'), change) : DistDir;
      await withPage(async ({ page }) => {
        await waitInPage(page, 'the message', () => window.ufoFailure !== undefined);
        const message = await page.textContent('#failure');
        assert.match(message, says);
        assert.equal(await page.isVisible('#failure'), true);
        assert.doesNotMatch(await page.textContent('#status'), /Loading/);
        if (started !== undefined) assert.equal(await page.evaluate(() => window.ufoInstances), started, 'programs started');
      }, dist, { initScript });
    });
  }

  test('opened as a file: serve the folder over HTTP', async () => {
    await withPage(async ({ page }) => {
      await page.goto(`file://${path.join(DistDir, 'index.html')}`);
      await waitInPage(page, 'the message', () => window.ufoFailure !== undefined);
      assert.match(await page.textContent('#failure'), /opened as a file.*over HTTP.*\.\/scripts\/web\.sh/s);
    }, DistDir, { open: false });
  });
});
