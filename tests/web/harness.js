// Serves a built page on 127.0.0.1 and opens it in a browser of its own, of the engine this run
// tests (engines.js), then reads the game's screen back from the canvas. Every test gets a fresh
// browser profile and server, and closes both whatever happens.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { test as nodeTest } from 'node:test';
import { chromium } from 'playwright-core';
import { ChromiumArgs, InjectedScriptPath, browserProcessRoot, chromiumPath, engine, injectedScript } from './engines.js';
import { readGameFacts } from './game_facts.js';

export { ChromiumArgs, browserProcessRoot, chromiumPath, engine } from './engines.js';

export const SourceDir = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
export const BuildDir = process.env.UFO_WEB_BUILD || path.join(SourceDir, 'build-web');
export const DistDir = path.join(BuildDir, 'dist');
export const GameFilesDir = path.join(BuildDir, 'game-files');

export const GameFacts = readGameFacts(path.join(BuildDir, 'game-facts.json'));
const { facts: Facts } = GameFacts;
export const Width = Facts.screen.width;
export const Height = Facts.screen.height;
export const Sky = Facts.colors.sky;
export const Ground = Facts.colors.ground;
export const Rims = [...Facts.colors.climbing_rims, ...Facts.colors.falling_rims].sort((a, b) => a - b);
export const TextColor = Facts.colors.text;
export const Prompt = Facts.prompt.text;
export const PromptAt = Facts.prompt.at;
export const GaugeAt = Facts.gauge.at;

export const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
};

// A static server for one folder, bound to 127.0.0.1 on a free port; with a prefix the folder is
// served below that path only, as from a sub-path of a site. close() ends the server and every
// connection to it, as a network gone. With inject, the script's text is served at
// InjectedScriptPath and every page loads it before anything else. headers go with every file.
// The page's text with the digest it carries of itself made anew (worked out with its place as
// zeros), as the build writes it: for a page that a test changed.
const PageDigestPlace = /(<meta name="ufo-page-sha256" content=")([0-9a-f]{64})(">)/;
export function sealedPage(text) {
  const zeroed = text.replace(PageDigestPlace, `$1${'0'.repeat(64)}$3`);
  return zeroed.replace(PageDigestPlace, `$1${crypto.createHash('sha256').update(zeroed).digest('hex')}$3`);
}

// The page with the injected script first in its head, whole by its own digest.
function injectInto(bytes) {
  const text = bytes.toString('utf8');
  const tag = `<script src="${InjectedScriptPath}"></script>`;
  const at = /<head[^>]*>/i.exec(text);
  return sealedPage(at ? text.slice(0, at.index + at[0].length) + tag + text.slice(at.index + at[0].length) : tag + text);
}

export async function serve(folder, { prefix = '/', inject = null, headers = {} } = {}) {
  const sockets = new Set();
  const server = http.createServer((request, response) => {
    const pathname = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    if (inject !== null && pathname === InjectedScriptPath) {
      response.writeHead(200, { 'Content-Type': Types['.js'], 'Cache-Control': 'no-store' }).end(inject);
      return;
    }
    if (!pathname.startsWith(prefix)) {
      response.writeHead(404).end();
      return;
    }
    const name = pathname.slice(prefix.length).replace(/^\/+/, '') || 'index.html';
    const file = path.join(folder, path.normalize(name));
    if (!file.startsWith(folder + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, bytes) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { 'Content-Type': Types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store', ...headers });
      response.end(inject !== null && path.extname(file) === '.html' ? injectInto(bytes) : bytes);
    });
  });
  server.on('connection', (socket) => {
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  await new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', resolve);
  });
  let closed = null;
  const close = () => {
    if (!closed) {
      closed = new Promise((resolve) => server.close(resolve));
      for (const socket of sockets) socket.destroy();
    }
    return closed;
  };
  return { url: `http://127.0.0.1:${server.address().port}${prefix}`, close };
}

// The deployment tests drive Chromium's own context (offline, init scripts) directly.
// A browser of its own, with a fresh profile folder. Starting a browser on a loaded machine fails
// now and then for reasons of its own; the start is tried again, never what a test then checks.
export async function launchBrowser(viewport, options = {}) {
  let lastError;
  for (let attempt = 0; attempt < 3; attempt++) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ufo-web-profile-'));
    try {
      const context = await chromium.launchPersistentContext(profile, {
        executablePath: chromiumPath(),
        headless: true,
        args: ChromiumArgs,
        viewport,
        timeout: 30000,
        ...options,
      });
      return { context, profile };
    } catch (error) {
      lastError = error;
      fs.rmSync(profile, { recursive: true, force: true });
    }
  }
  throw lastError;
}

// Closes a browser; one that does not close within a while (a browser wedged on a loaded
// machine) is killed with all its processes.
export async function closeBrowser(context, profile) {
  const root = browserProcessRoot(profile);
  const closed = await Promise.race([context.close().then(() => true, () => true), pause(15000).then(() => false)]);
  if (!closed && root) {
    try {
      process.kill(root, 'SIGKILL');
    } catch {
      // it ended meanwhile
    }
  }
  fs.rmSync(profile, { recursive: true, force: true });
}

// Runs fn, failing with what it ran if it has not settled after ms.
export async function withTimeout(promise, ms, what) {
  let timer;
  try {
    return await Promise.race([promise, new Promise((resolve, reject) => {
      timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms / 1000} s`)), ms);
    })]);
  } finally {
    clearTimeout(timer);
  }
}

// Opens the page in a fresh browser and server; the returned session records console messages
// and page errors. close() ends both. Options: the viewport, the browser context's options
// (touch, device pixel ratio), a script run in the page before its own (initScript), the path
// the folder is served below (prefix), the headers sent with every file (headers), and whether to
// open the page at all (open). The session's
// browser is the engine's: setOffline(), holdKey() and processRoot() (engines.js).
export async function openPage(folder = DistDir, { viewport = { width: 800, height: 600 }, context: contextOptions = {},
  initScript, prefix = '/', open = true, headers } = {}) {
  const server = await serve(folder, { prefix, inject: engine.injects ? injectedScript(initScript) : null, headers });
  const consoleMessages = [];
  const pageErrors = [];
  let browser;
  try {
    browser = await engine.launch({
      viewport, ...contextOptions, initScript,
      onConsole: (message) => consoleMessages.push(message), onPageError: (error) => pageErrors.push(error),
    });
    const { page, context, profile } = browser;
    if (open) await page.goto(server.url, { waitUntil: 'load' });
    return {
      page, context, profile, server, browser, consoleMessages, pageErrors,
      async close() {
        await browser.close();
        await server.close();
      },
    };
  } catch (error) {
    if (browser) await browser.close().catch(() => {});
    await server.close();
    throw error;
  }
}

// A browser test: fails after two minutes, naming itself, rather than holding the run up; skipped,
// saying why, in an engine that lacks what it needs (the names of engines.js's lacks) or when told
// to (skip: why).
export function browserTest(name, options, fn) {
  if (typeof options === 'function') [options, fn] = [{}, options];
  const { needs = [], skip = false } = options;
  const missing = needs.find((need) => engine.lacks[need]);
  return nodeTest(name, { timeout: 120000, skip: missing ? engine.lacks[missing] : skip }, fn);
}

// Waits for a condition evaluated in the page, polling; fails with what it waited for.
export async function waitInPage(page, what, fn, arg, timeout = 10000) {
  try {
    await page.waitForFunction(fn, arg, { timeout, polling: 20 });
  } catch (error) {
    throw new Error(`gave up waiting for ${what}: ${error.message.split('\n')[0]}`);
  }
}

export async function waitForPrompt(page) {
  await waitInPage(page, 'the start prompt to be shown', () => Module.ufoPage && Module.ufoPage.firstPresentAt > 0);
}

// The palette as the screen shows it: the file's components through the 6-bit DAC.
export function screenPalette() {
  const bytes = fs.readFileSync(path.join(GameFilesDir, 'Ufo.pal'));
  const dac = Facts.dac;
  const colors = [];
  for (let i = 0; i < 256; i++) colors.push([dac[bytes[3 * i]], dac[bytes[3 * i + 1]], dac[bytes[3 * i + 2]]]);
  return colors;
}

// The canvas's pixels as RGBA bytes.
export async function canvasPixels(page) {
  const data = await page.evaluate(() => {
    const canvas = Module.ufoPage.picture();
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < pixels.length; i += 8192) text += String.fromCharCode.apply(null, pixels.subarray(i, i + 8192));
    return btoa(text);
  });
  return new Picture(Buffer.from(data, 'base64'));
}

const Font = GameFacts.glyphs;

export class Picture {
  constructor(rgba) {
    this.rgba = rgba;
  }
  rgb(x, y) {
    const i = (y * Width + x) * 4;
    return [this.rgba[i], this.rgba[i + 1], this.rgba[i + 2]];
  }
  is(x, y, color) {
    const i = (y * Width + x) * 4;
    return this.rgba[i] === color[0] && this.rgba[i + 1] === color[1] && this.rgba[i + 2] === color[2];
  }
  // The text at (x, y) as drawn in the given colour over anything else, read cell by cell.
  readText(x, y, length, color) {
    const cells = [];
    for (let cell = 0; cell < length; cell++) {
      const rows = [];
      for (let row = 0; row < 8; row++) {
        let mask = 0;
        for (let column = 0; column < 8; column++)
          if (this.is(x + cell * 8 + column, y + row, color)) mask |= 0x80 >> column;
        rows.push(mask);
      }
      cells.push(rows);
    }
    return GameFacts.read(cells);
  }
  // The exact pixels of text in the given colour over a background colour.
  textMatches(x, y, text, color, background) {
    const codes = GameFacts.encode(text);
    for (let cell = 0; cell < codes.length; cell++) {
      const glyph = Font.get(codes[cell]);
      for (let row = 0; row < 8; row++)
        for (let column = 0; column < 8; column++) {
          const lit = (glyph[row] & (0x80 >> column)) !== 0;
          if (!this.is(x + cell * 8 + column, y + row, lit ? color : background)) return false;
        }
    }
    return true;
  }
  equals(other) {
    return this.rgba.equals(other.rgba);
  }
  // The topmost row above the landscape that holds anything but sky, or -1.
  topmostThing(sky, below = 370) {
    for (let y = 0; y < below; y++)
      for (let x = 0; x < Width; x++)
        if (!this.is(x, y, sky) && !(y >= PromptAt[1] && y < PromptAt[1] + 8 && x >= PromptAt[0] && x < PromptAt[0] + 8 * Prompt.length)) return y;
    return -1;
  }
  // The leftmost and rightmost columns above the landscape with anything but sky.
  spread(sky, below = 370) {
    let left = Width;
    let right = -1;
    for (let y = 0; y < below; y++)
      for (let x = 0; x < Width; x++)
        if (!this.is(x, y, sky)) {
          left = Math.min(left, x);
          right = Math.max(right, x);
        }
    return right < 0 ? 0 : right - left + 1;
  }
}

const Palette = screenPalette();
export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Opens the page, runs fn with the session, and closes it whatever happens.
export async function withPage(fn, folder, options) {
  const session = await openPage(folder, options);
  try {
    await withTimeout(fn(session), 100000, 'the test');
  } finally {
    await session.close();
  }
}

export const fuelOf = (picture) => {
  return GameFacts.fuelOf(picture.readText(GaugeAt[0], GaugeAt[1], Facts.gauge.cells, Palette[TextColor]));
};

export async function endsWith(page, exitCode) {
  await waitInPage(page, `the end with exit code ${exitCode}`, () => Module.ufoPage && Module.ufoPage.exitCode !== null);
  assert.equal(await page.evaluate(() => Module.ufoPage.exitCode), exitCode);
  assert.match(await page.textContent('#status'), new RegExp(`ended with exit code ${exitCode}\\.`));
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById('again')).visibility), 'visible',
    'no "Play again" button');
}

// The first picture on the canvas that passes the check, or null after the timeout.
export async function pictureComes(page, check, timeout) {
  for (const deadline = Date.now() + timeout; Date.now() < deadline; await pause(50)) {
    const picture = await canvasPixels(page);
    if (check(picture)) return picture;
  }
  return null;
}

