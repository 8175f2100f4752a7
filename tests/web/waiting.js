// Waiting in the page for what must be seen, never a pause that a loaded machine can outrun.
import { pictureComes } from './harness.js';

// Checks again and again, for ms at least and at least looks times, that check() still holds,
// and fails at the first look where it does not: for what must stay as it is. A loaded machine
// makes the looks fewer a second, never fewer in all.
export async function stays(check, ms, what, looks = 5) {
  const until = Date.now() + ms;
  for (let look = 1; look <= looks || Date.now() < until; look++) {
    if (!(await check())) throw new Error(`${what}: it did not stay, at look ${look}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

// Waits until the game has run count more frames of its own.
export async function framesPass(page, count, timeout = 10000) {
  const target = (await page.evaluate(() => Module.ufoPage.frameCount)) + count;
  await page.waitForFunction((n) => Module.ufoPage.frameCount >= n, target, { timeout, polling: 20 });
}

// The first picture on the canvas unlike the earlier one, or null after the timeout.
export async function nextPicture(page, earlier, timeout = 5000) {
  return pictureComes(page, (picture) => !picture.equals(earlier), timeout);
}
