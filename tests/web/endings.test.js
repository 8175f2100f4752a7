// How a player ends a game on the page and gets the next one: a gamepad's button held through the
// end plays no new game until it is pressed again.
import { test } from 'node:test';
import { endsWith, waitForPrompt, waitInPage, withPage, DistDir } from './harness.js';
import { stays } from './waiting.js';

// A stand-in for the browser's gamepads (standard mapping, nothing held); looks counts how often
// the page asked for them.
const GamepadStandIn = () => {
  const list = [];
  window.pads = {
    looks: 0,
    connect(index) {
      list[index] = { index, id: 'stand-in', connected: true, mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
        buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })) };
      window.dispatchEvent(new Event('gamepadconnected'));
    },
    button(index, number, down) {
      list[index].buttons[number] = { pressed: down, touched: down, value: down ? 1 : 0 };
    },
  };
  Object.defineProperty(Navigator.prototype, 'getGamepads', { configurable: true, value: () => {
    window.pads.looks++;
    return list.slice();
  } });
};
const X = 2; // the space bar in flight; after the end, a button that plays again

test('a gamepad button held through the end plays again only once it is pressed anew', async () => {
  await withPage(async ({ page }) => {
    await waitForPrompt(page);
    await page.evaluate(() => window.pads.connect(0));
    await page.keyboard.press('Space');
    await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 5);
    const earlier = await page.evaluate(() => Module.ufoPage.keys.filter((k) => k.code === 32 && k.scan === 57).length);
    await page.evaluate((x) => window.pads.button(0, x, true), X);
    await waitInPage(page, 'X as the space bar', (n) => Module.ufoPage.keys.filter((k) => k.code === 32 && k.scan === 57).length > n,
      earlier);
    await page.keyboard.press('Escape');
    await endsWith(page, 0);
    await page.evaluate(() => { window.endedPage = true; });
    const looked = () => page.evaluate(() => window.pads.looks);
    // Many looks at the pad with X still down, and none of them a new game, which would be a new
    // page taking this one's context away.
    await waitInPage(page, 'looks at the held pad', (n) => window.pads.looks > n + 5, await looked());
    await stays(() => page.evaluate(() => window.endedPage === true && Module.ufoPage.exitCode === 0).catch(() => false), 1000,
      'the ended game, X still held');
    await page.evaluate((x) => window.pads.button(0, x, false), X);
    const released = await looked();
    await waitInPage(page, 'a look at the released pad', (n) => window.pads.looks > n + 1, released);
    await page.evaluate((x) => window.pads.button(0, x, true), X);
    await waitInPage(page, 'a new game', () => window.endedPage === undefined && window.Module && Module.ufoPage &&
      Module.ufoPage.exitCode === null && Module.ufoPage.firstPresentAt > 0, undefined, 30000);
  }, DistDir, { initScript: GamepadStandIn });
});
