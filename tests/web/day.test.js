// The day's landscape on the page: a link #d=YYYY-MM-DD draws the heights the headless game and the
// windows draw on that day (tests/support/days.txt), "Today's landscape" plays the player's own
// date, its end shares the day, the result and the replay's link, and the best result of the day
// is kept beside the control.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe } from 'node:test';
import { DistDir, Height, Sky, SourceDir, Width, canvasPixels, openPage, screenPalette, browserTest as test, waitInPage }
  from './harness.js';

const Palette = screenPalette();
const DayTitle = (date) => `Ufo - napi táj: ${date}`;

// The table every backend draws alike: [date, nine heights].
const Days = fs.readFileSync(path.join(SourceDir, 'tests', 'support', 'days.txt'), 'utf8').split('\n')
  .filter((line) => line.trim() && !line.startsWith('#'))
  .map((line) => { const [date, ...heights] = line.trim().split(/\s+/); return [date, heights.map(Number)]; });
// A few of them, the page being slow to start in some engines: an epoch's neighbour, the day of
// the windows' check, a leap day.
const PageDays = ['2000-01-02', '2027-01-04', '2028-02-29'];

// The nine heights as the picture draws them: the top rim of a height h starts at row 478 - h.
// A pad whose columns disagree reads as null.
const LookFrom = 170;
function heights(picture) {
  const top = (x) => {
    let y = LookFrom;
    while (y < Height && picture.is(x, y, Palette[Sky])) y++;
    return y;
  };
  const found = [];
  for (let pad = 0; pad < 8; pad++) {
    const rows = new Set();
    for (let x = 80 * pad; x < 80 * pad + 40; x++) rows.add(top(x));
    found.push(rows.size === 1 ? 478 - [...rows][0] : null);
  }
  found.push(478 - top(Width - 1));
  return found;
}

function localToday() {
  const now = new Date();
  const two = (n) => String(n).padStart(2, '0');
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

async function startedOn(page, date) {
  await waitInPage(page, `the game of ${date} at its prompt`,
    (d) => Module.ufoDay && Module.ufoDay.date === d && Module.ufoPage.firstPresentAt > 0, date, 30000);
}

describe('the day\'s landscape', () => {
  test('a link #d= opens on the day\'s landscape, the one every backend draws, and says the day', async () => {
    const session = await openPage(DistDir, { open: false });
    try {
      const { page } = session;
      for (const date of PageDays) {
        const [, expected] = Days.find(([d]) => d === date);
        await page.goto('about:blank');
        await page.goto(session.server.url + '#d=' + date);
        await startedOn(page, date);
        assert.deepEqual(heights(await canvasPixels(page)), expected, date);
        assert.equal(await page.title(), DayTitle(date));
      }
    } finally {
      await session.close();
    }
  });

  test('a day the game does not know plays the clock\'s game and says why', async () => {
    const session = await openPage(DistDir, { open: false });
    try {
      const { page } = session;
      await page.goto(session.server.url + '#d=2027-02-30');
      await waitInPage(page, 'the prompt', () => Module.ufoPage && Module.ufoPage.firstPresentAt > 0, undefined, 30000);
      assert.equal(await page.title(), 'Ufo');
      assert.equal(await page.textContent('#status'), 'No day 2027-02-30 in the calendar.');
      assert.equal(await page.evaluate(() => location.hash), '');
    } finally {
      await session.close();
    }
  });

  test('"Today\'s landscape" plays today\'s; its end shares the day, the result and the link, and the best is kept',
    async () => {
      const session = await openPage(DistDir);
      try {
        const { page } = session;
        await waitInPage(page, 'the prompt', () => Module.ufoPage && Module.ufoPage.firstPresentAt > 0, undefined, 30000);
        // The page as it always was: the clock's landscape.
        assert.equal(await page.title(), 'Ufo');
        assert.equal(await page.evaluate(() => Module.ufoDay.date), '');
        assert.equal(await page.textContent('#today-best'), '');
        const today = localToday();
        await page.click('#today');
        await startedOn(page, today);
        assert.equal(await page.evaluate(() => location.hash), '#d=' + today);
        assert.equal(await page.title(), DayTitle(today));

        // No thrust: the saucer falls and bursts.
        await page.keyboard.press('Space');
        await waitInPage(page, 'the crash', () => Module.ufoPage.gameScene === 'crashed', undefined, 30000);
        await page.keyboard.press('Escape');
        await waitInPage(page, 'the end', () => Module.ufoPage.exitCode !== null, undefined, 30000);
        const played = await canvasPixels(page);
        assert.equal(await page.textContent('#today-best'), 'best: crashed');
        await page.click('#share');
        const shared = await page.evaluate(() => document.getElementById('share-link').value);
        const match = /^Ufo, the landscape of (\S+): crashed\. (\S+#r=[A-Za-z0-9_-]+)$/.exec(shared);
        assert.ok(match, shared);
        assert.equal(match[1], today);

        // The link replays the game over the same landscape: it ends on the picture the game
        // ended on. The replay does not wait at the prompt, so only its end is a picture that
        // stays to be read.
        await page.goto('about:blank');
        await page.goto(match[2]);
        await waitInPage(page, 'the replay\'s end', () => Module.ufoPage && Module.ufoPage.exitCode !== null, undefined, 30000);
        assert.equal(await page.evaluate(() => Module.ufoPage.sharedGameShown), true);
        assert.equal(await page.evaluate(() => Module.ufoPage.exitCode), 0);
        const replayed = await canvasPixels(page);
        assert.ok(replayed.equals(played), 'the replay ended on another picture than the game');

        // The best stays with the page; a landing beats a crash, and more fuel a landing.
        await page.goto('about:blank');
        await page.goto(session.server.url);
        await waitInPage(page, 'the prompt', () => Module.ufoPage && Module.ufoPage.firstPresentAt > 0, undefined, 30000);
        // The page reads the day's best just after its first picture.
        await waitInPage(page, 'the day\'s best, "best: crashed"',
          () => document.getElementById('today-best').textContent === 'best: crashed');
        assert.equal(await page.isVisible('#today-best'), true);
        const kept = await page.evaluate(() => {
          const day = Module.ufoDay;
          const seen = [];
          for (const result of [{ landed: true, fuel: 20 }, { landed: true, fuel: 10 }, { landed: false }, { landed: true, fuel: 31 }]) {
            day.keep('2027-01-04', result);
            seen.push(day.resultText(day.best('2027-01-04')));
          }
          return seen;
        });
        assert.deepEqual(kept, ['landed with 20 l left', 'landed with 20 l left', 'landed with 20 l left', 'landed with 31 l left']);
      } finally {
        await session.close();
      }
    });
});
