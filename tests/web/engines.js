// The browser engines the page is tested in, behind one small interface, so that every test file
// runs unchanged in each: Debian's Chromium through playwright-core, Firefox ESR through
// puppeteer-core over WebDriver BiDi, and WebKitGTK's MiniBrowser through WebKitWebDriver in a
// virtual X server of its own. UFO_WEB_ENGINE picks one (chromium by default); no engine is ever
// downloaded.
//
// launch() gives a browser with one page whose methods are those of playwright-core's Page that
// the tests use (evaluate, waitForFunction, keyboard, mouse, click, textContent, isVisible, goto,
// reload, title, url); in Chromium it is that Page itself. What an engine cannot do is named in
// its lacks, with the reason, for a test to skip with.
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The first of the names that is a program on the PATH, or null.
function onPath(names) {
  for (const folder of (process.env.PATH || '').split(path.delimiter).filter(Boolean)) {
    for (const name of names) {
      const candidate = path.join(folder, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

function program(variable, names, what) {
  const found = process.env[variable] || onPath(names);
  if (!found) throw new Error(`no ${what} on the PATH; ${variable} names the program to use`);
  return found;
}

// Ends a process group started detached, whatever it is doing.
function killGroup(pid) {
  if (!pid) return;
  try {
    process.kill(-pid, 'SIGKILL');
  } catch {
    // it ended meanwhile
  }
}

// A browser start on a loaded machine fails now and then for reasons of its own; the start is
// tried again, never what a test then checks.
async function tryThrice(start) {
  let lastError;
  for (let attempt = 0; attempt < 3; attempt++) {
    try {
      return await start();
    } catch (error) {
      lastError = error;
    }
  }
  throw lastError;
}

// Closes with close(); a browser that does not close within a while (wedged on a loaded machine)
// is killed with all its processes.
async function closeOrKill(close, kill) {
  const closed = await Promise.race([close().then(() => true, () => true), pause(15000).then(() => false)]);
  if (!closed) kill();
}

// Key names as the tests write them (playwright-core's): a key's code, a named key, or a
// modifier combination such as Alt+Enter.
function splitCombination(combination) {
  const parts = combination.split('+');
  const key = parts.pop() || '+';
  return { modifiers: parts, key };
}

// --- Chromium ------------------------------------------------------------------------------------

export const ChromiumArgs = [
  '--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

export function chromiumPath() {
  return program('UFO_CHROMIUM', ['chromium', 'chromium-browser'], 'Chromium');
}

// The processes of the Chromium that uses the profile folder: the first found with it on its
// command line, and all that it started.
export function browserProcessRoot(profile) {
  const pids = [];
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0');
      if (command.includes(`--user-data-dir=${profile}`)) pids.push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  return pids.sort((a, b) => a - b)[0];
}

const chromium = {
  name: 'chromium',
  title: 'Chromium',
  lacks: {},
  version() {
    return spawnSync(chromiumPath(), ['--version'], { encoding: 'utf8' }).stdout.trim();
  },
  async launch({ viewport, deviceScaleFactor, hasTouch, isMobile, initScript, onConsole, onPageError }) {
    const { chromium: playwright } = await import('playwright-core');
    return tryThrice(async () => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ufo-web-profile-'));
      let context;
      try {
        context = await playwright.launchPersistentContext(profile, {
          executablePath: chromiumPath(), headless: true, args: ChromiumArgs, viewport, timeout: 30000,
          ...(deviceScaleFactor !== undefined && { deviceScaleFactor }),
          ...(hasTouch !== undefined && { hasTouch }), ...(isMobile !== undefined && { isMobile }),
        });
        if (initScript) await context.addInitScript(initScript);
        const page = context.pages()[0] || (await context.newPage());
        page.on('console', (message) => onConsole({ type: message.type(), text: message.text() }));
        page.on('pageerror', (error) => onPageError(String(error)));
        const root = () => browserProcessRoot(profile);
        return {
          page, context, profile, processRoot: root,
          setOffline: (offline) => context.setOffline(offline),
          // Held down, the browser sends the key again about every 30 ms, as a keyboard's repeat.
          holdKey: (key) => repeatedDown(page, key),
          async close() {
            const pid = root();
            await closeOrKill(() => context.close(), () => pid && process.kill(pid, 'SIGKILL'));
            fs.rmSync(profile, { recursive: true, force: true });
          },
        };
      } catch (error) {
        if (context) await context.close().catch(() => {});
        fs.rmSync(profile, { recursive: true, force: true });
        throw error;
      }
    });
  },
};

// A key held as the engine's driver can hold one: a key-down again every 30 ms until released.
function repeatedDown(page, key) {
  let holding = true;
  const repeats = (async () => {
    while (holding) {
      await page.keyboard.down(key);
      await pause(30);
    }
  })();
  return async () => {
    holding = false;
    await repeats;
    await page.keyboard.up(key);
  };
}

// --- Firefox ---------------------------------------------------------------------------------------

// puppeteer-core's page, with the few of playwright-core's ways the tests use that it spells
// otherwise.
const PuppeteerKeys = { Space: ' ' };
class PuppeteerPage {
  constructor(page) {
    this.inner = page;
    const inner = page;
    this.keyboard = {
      async press(combination) {
        const { modifiers, key } = splitCombination(combination);
        for (const modifier of modifiers) await inner.keyboard.down(modifier);
        await inner.keyboard.press(PuppeteerKeys[key] || key);
        for (const modifier of modifiers.reverse()) await inner.keyboard.up(modifier);
      },
      down: (key) => inner.keyboard.down(PuppeteerKeys[key] || key),
      up: (key) => inner.keyboard.up(PuppeteerKeys[key] || key),
    };
    this.mouse = { click: (x, y) => inner.mouse.click(x, y) };
  }
  evaluate(fn, arg) {
    return this.inner.evaluate(fn, arg);
  }
  waitForFunction(fn, arg, options) {
    return pollFor(this, fn, arg, options);
  }
  goto(url, { waitUntil = 'load' } = {}) {
    return this.inner.goto(url, { waitUntil });
  }
  reload({ waitUntil = 'load' } = {}) {
    return this.inner.reload({ waitUntil });
  }
  title() {
    return this.inner.title();
  }
  url() {
    return this.inner.url();
  }
  textContent(selector) {
    return this.inner.$eval(selector, (element) => element.textContent);
  }
  isVisible(selector) {
    return this.evaluate(isVisibleIn, selector);
  }
  async click(selector, { position } = {}) {
    const [x, y] = await this.evaluate(pointIn, [selector, position || null]);
    await this.inner.mouse.click(x, y);
  }
}

// Waits until fn(arg), evaluated in the page, is true, looking every polling ms. A page that is
// being replaced (a reload, a new game) cannot answer for a moment: that is "not yet", and the
// last such answer is told if the time runs out.
async function pollFor(page, fn, arg, { timeout = 30000, polling = 20 } = {}) {
  const deadline = Date.now() + timeout;
  let lastError = null;
  for (;;) {
    try {
      if (await page.evaluate(fn, arg)) return;
      lastError = null;
    } catch (error) {
      lastError = error;
    }
    if (Date.now() > deadline)
      throw new Error(`waiting for the function failed: timeout ${timeout} ms exceeded${lastError ? ` (${lastError.message})` : ''}`);
    await pause(typeof polling === 'number' ? polling : 20);
  }
}

// Evaluated in the page: whether the element is shown (a box of its own, not hidden), and where
// to click it (its middle, or a position from its top left corner).
function isVisibleIn(selector) {
  const element = document.querySelector(selector);
  if (!element) return false;
  const box = element.getBoundingClientRect();
  return box.width > 0 && box.height > 0 && getComputedStyle(element).visibility !== 'hidden';
}
function pointIn([selector, position]) {
  const element = document.querySelector(selector);
  if (!element) throw new Error(`no ${selector} on the page`);
  element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  const box = element.getBoundingClientRect();
  return position ? [box.left + position.x, box.top + position.y] : [box.left + box.width / 2, box.top + box.height / 2];
}

export function firefoxPath() {
  return program('UFO_FIREFOX', ['firefox-esr', 'firefox'], 'Firefox');
}

const firefox = {
  name: 'firefox',
  title: 'Firefox',
  lacks: {
    cdp: 'Firefox has no Chrome DevTools Protocol',
    touch: 'Firefox over WebDriver BiDi emulates no touch screen here',
    fullscreen: 'headless Firefox refuses the full screen',
  },
  version() {
    return spawnSync(firefoxPath(), ['--version'], { encoding: 'utf8' }).stdout.trim();
  },
  async launch({ viewport, deviceScaleFactor = 1, initScript, onConsole, onPageError }) {
    const { default: puppeteer } = await import('puppeteer-core');
    return tryThrice(async () => {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ufo-web-firefox-'));
      let browser;
      try {
        browser = await puppeteer.launch({
          browser: 'firefox', protocol: 'webDriverBiDi', executablePath: firefoxPath(), headless: true,
          userDataDir: profile, timeout: 30000, protocolTimeout: 60000,
          defaultViewport: { ...viewport, deviceScaleFactor },
          // No update checks, telemetry or first-run pages; a page in the background keeps its
          // timers as in the foreground, where a player's page is.
          extraPrefsFirefox: {
            'app.update.enabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
            'toolkit.telemetry.enabled': false, 'browser.shell.checkDefaultBrowser': false,
            'dom.min_background_timeout_value': 4, 'dom.timeout.enable_budget_timer_throttling': false,
          },
        });
        const page = (await browser.pages())[0] || (await browser.newPage());
        // The viewport asked for at the start does not reach the first page over BiDi.
        await page.setViewport({ ...viewport, deviceScaleFactor });
        if (initScript) await page.evaluateOnNewDocument(initScript);
        page.on('console', (message) => onConsole({ type: message.type(), text: message.text() }));
        page.on('pageerror', (error) => onPageError(String(error)));
        const pid = browser.process() && browser.process().pid;
        const wrapped = new PuppeteerPage(page);
        return {
          page: wrapped, context: null, profile, processRoot: () => pid,
          // The driver's network emulation, where the engine has it; the tests also stop the server.
          setOffline: (offline) => page.setOfflineMode(offline).catch(() => {}),
          holdKey: (key) => repeatedDown(wrapped, key),
          async close() {
            await closeOrKill(() => browser.close(), () => killGroup(pid));
            killGroup(pid);
            fs.rmSync(profile, { recursive: true, force: true });
          },
        };
      } catch (error) {
        if (browser) await browser.close().catch(() => {});
        fs.rmSync(profile, { recursive: true, force: true });
        throw error;
      }
    });
  },
};

// --- WebKit ----------------------------------------------------------------------------------------

export function miniBrowserPath() {
  if (process.env.UFO_MINIBROWSER) return process.env.UFO_MINIBROWSER;
  for (const folder of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib', '/usr/libexec']) {
    for (const api of ['webkit2gtk-4.1', 'webkitgtk-6.0', 'webkit2gtk-4.0']) {
      const candidate = path.join(folder, api, 'MiniBrowser');
      if (fs.existsSync(candidate)) return candidate;
    }
  }
  throw new Error('no MiniBrowser of WebKitGTK found; UFO_MINIBROWSER names the program to use');
}

// A virtual X server of its own, on a display it picks, with the keyboard's repeat of a PC (half
// a second, then about 30 a second) so that a key held through it repeats. With every core busy,
// opening a display fails now and then; that is tried again.
async function startXvfb() {
  return tryThrice(() => new Promise((resolve, reject) => {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1200x24', '-nolisten', 'tcp',
      '-ardelay', '500', '-arinterval', '33'], { stdio: ['ignore', 'ignore', 'ignore', 'pipe'], detached: true });
    let text = '';
    const timer = setTimeout(() => fail(new Error('Xvfb gave no display within 20 s')), 20000);
    function fail(error) {
      clearTimeout(timer);
      killGroup(server.pid);
      reject(error);
    }
    server.on('error', fail);
    server.on('exit', (code) => fail(new Error(`Xvfb ended with ${code} before giving a display`)));
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (!text.includes('\n')) return;
      clearTimeout(timer);
      server.removeAllListeners('exit');
      resolve({ display: `:${text.trim()}`, pid: server.pid });
    });
  }));
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The W3C WebDriver protocol over HTTP, the little of it the tests need.
class WebDriver {
  constructor(base) {
    this.base = base;
    this.session = null;
  }
  async call(method, route, body, timeout = 60000) {
    const url = `${this.base}${this.session && route !== '/session' ? `/session/${this.session}` : ''}${route}`;
    let response;
    try {
      response = await fetch(url, {
        method, headers: { 'Content-Type': 'application/json' }, body: body && JSON.stringify(body),
        signal: AbortSignal.timeout(timeout),
      });
    } catch (error) {
      // Named, so that a command the driver never answers tells which it was.
      throw new Error(`WebDriver ${method} ${route}: ${error.message}`);
    }
    const answer = await response.json();
    if (answer.value && answer.value.error) throw new Error(`WebDriver ${route}: ${answer.value.error}: ${answer.value.message}`);
    return answer.value;
  }
}

// WebDriver's codes for the named keys (its own private-use characters).
const WebDriverKeys = {
  Backspace: '\uE003', Tab: '\uE004', Enter: '\uE007', Shift: '\uE008', Control: '\uE009', Alt: '\uE00A',
  Escape: '\uE00C', Space: '\uE00D', PageUp: '\uE00E', PageDown: '\uE00F', End: '\uE010', Home: '\uE011',
  ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014', ArrowDown: '\uE015', Insert: '\uE016',
  Delete: '\uE017', Meta: '\uE03D',
};
for (let n = 1; n <= 12; n++) WebDriverKeys[`F${n}`] = String.fromCharCode(0xe031 + n - 1);
function webDriverKey(name) {
  if (WebDriverKeys[name]) return WebDriverKeys[name];
  const code = /^(?:Key([A-Z])|Digit([0-9]))$/.exec(name);
  if (code) return code[1] ? code[1].toLowerCase() : code[2];
  if ([...name].length === 1) return name;
  throw new Error(`no WebDriver key for ${name}`);
}
// The X key names for a key held through the X server.
const XKeys = { ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right', Escape: 'Escape', Space: 'space', Enter: 'Return' };

// The tests' page over WebDriver. WebDriver has no console to listen to and runs no script before
// a page's own, so both come from a script the test server puts at the top of every page it
// serves (InjectedScriptPath): it keeps what the console was given, which is read after every
// call into the page and before every navigation.
class WebDriverPage {
  constructor(driver, onConsole, onPageError) {
    this.driver = driver;
    this.onConsole = onConsole;
    this.onPageError = onPageError;
    const key = (type, name) => ({ type, value: webDriverKey(name) });
    const keys = (actions) => driver.call('POST', '/actions', { actions: [{ type: 'key', id: 'keyboard', actions }] });
    this.keyboard = {
      press: (combination) => {
        const { modifiers, key: name } = splitCombination(combination);
        return keys([...modifiers.map((m) => key('keyDown', m)), key('keyDown', name), key('keyUp', name),
          ...modifiers.reverse().map((m) => key('keyUp', m))]);
      },
      down: (name) => keys([key('keyDown', name)]),
      up: (name) => keys([key('keyUp', name)]),
    };
    this.mouse = {
      click: (x, y) => driver.call('POST', '/actions', { actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [{ type: 'pointerMove', origin: 'viewport', x: Math.round(x), y: Math.round(y), duration: 0 },
          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }] }),
    };
  }
  // Runs fn(arg) in the page, waiting for a promise it gives; its result comes back as JSON.
  async evaluate(fn, arg) {
    const source = typeof fn === 'function' ? fn.toString() : `() => (${fn})`;
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${source})(arguments[0])).then(
        (value) => done({ value: value === undefined ? null : value }), (error) => done({ error: String(error && error.stack || error) }));`;
    const answer = await this.driver.call('POST', '/execute/async', { script, args: [arg === undefined ? null : arg] });
    await this.takeConsole();
    if (answer && answer.error) throw new Error(`in the page: ${answer.error}`);
    return answer ? answer.value : undefined;
  }
  async takeConsole() {
    let kept;
    try {
      kept = await this.driver.call('POST', '/execute/sync', { script: 'const kept = window.__ufoConsole || []; window.__ufoConsole = []; return kept;', args: [] });
    } catch {
      return;
    }
    for (const entry of kept || []) {
      if (entry.type === 'pageerror') this.onPageError(entry.text);
      else this.onConsole(entry);
    }
  }
  waitForFunction(fn, arg, options) {
    return pollFor(this, fn, arg, options);
  }
  async goto(url) {
    await this.takeConsole();
    await this.driver.call('POST', '/url', { url });
    this.shownUrl = await this.driver.call('GET', '/url');
  }
  async reload() {
    await this.takeConsole();
    await this.driver.call('POST', '/refresh', {});
    this.shownUrl = await this.driver.call('GET', '/url');
  }
  title() {
    return this.driver.call('GET', '/title');
  }
  // As the other drivers' pages tell it, at once: the address after the last navigation.
  url() {
    return this.shownUrl;
  }
  textContent(selector) {
    return this.evaluate((s) => document.querySelector(s).textContent, selector);
  }
  isVisible(selector) {
    return this.evaluate(isVisibleIn, selector);
  }
  async click(selector, { position } = {}) {
    const [x, y] = await this.evaluate(pointIn, [selector, position || null]);
    await this.mouse.click(x, y);
  }
}

// The script the test server puts first in every page for an engine whose driver can neither
// listen to the console nor run a script before the page's own: it keeps the console's messages
// and the page's errors for WebDriverPage, then runs the test's own script.
export const InjectedScriptPath = '/__ufo-test-start.js';
export function injectedScript(initScript) {
  const recorder = () => {
    window.__ufoConsole = [];
    const types = { log: 'log', info: 'info', warn: 'warning', error: 'error', debug: 'debug' };
    for (const [method, type] of Object.entries(types)) {
      const original = console[method].bind(console);
      console[method] = (...values) => {
        window.__ufoConsole.push({ type, text: values.map(String).join(' ') });
        original(...values);
      };
    }
    window.addEventListener('error', (event) => window.__ufoConsole.push({ type: 'pageerror', text: String(event.error || event.message) }));
    window.addEventListener('unhandledrejection', (event) => window.__ufoConsole.push({ type: 'pageerror', text: String(event.reason) }));
  };
  return `(${recorder})();\n${initScript ? `(${initScript})();\n` : ''}`;
}

const webkit = {
  name: 'webkit',
  title: 'WebKit',
  // What the server must add to the pages for this engine.
  injects: true,
  lacks: {
    cdp: 'WebKit has no Chrome DevTools Protocol',
    touch: 'WebKitGTK emulates no touch screen here',
    deviceScale: 'WebKitWebDriver sets no device pixel ratio',
    fullscreen: 'MiniBrowser without a window manager refuses the full screen now and then on a loaded machine',
  },
  version() {
    // The MiniBrowser opens a display even to tell its version; the library's package tells it.
    const version = spawnSync('dpkg-query', ['-W', '-f=${Version}', 'libwebkit2gtk-4.1-0'], { encoding: 'utf8' }).stdout;
    return `WebKitGTK MiniBrowser ${version.split('-')[0] || '(version unknown)'}`;
  },
  async launch({ viewport, onConsole, onPageError }) {
    const driverPath = program('UFO_WEBKITWEBDRIVER', ['WebKitWebDriver'], 'WebKitWebDriver');
    const browserPath = miniBrowserPath();
    return tryThrice(async () => {
      const x = await startXvfb();
      let driverProcess;
      try {
        const port = await freePort();
        // The virtual X server has no GPU: WebKitGTK's compositing would run on a software GL
        // rasteriser that takes more than a core for both the page and the reference page, where a
        // player's machine composites on its GPU. Without it, the page paints as browsers without
        // a compositor do.
        driverProcess = spawn(driverPath, [`--port=${port}`], {
          env: { ...process.env, DISPLAY: x.display, WEBKIT_DISABLE_COMPOSITING_MODE: '1' }, stdio: 'ignore', detached: true,
        });
        const driver = new WebDriver(`http://127.0.0.1:${port}`);
        for (const deadline = Date.now() + 20000; ; await pause(50)) {
          try {
            await driver.call('GET', '/status', undefined, 2000);
            break;
          } catch (error) {
            if (Date.now() > deadline) throw new Error(`WebKitWebDriver did not answer: ${error.message}`);
          }
        }
        const created = await driver.call('POST', '/session', { capabilities: { alwaysMatch: {
          'webkitgtk:browserOptions': { binary: browserPath, args: ['--automation'] } } } });
        driver.session = created.sessionId;
        await fitViewport(driver, viewport);
        const page = new WebDriverPage(driver, onConsole, onPageError);
        const pid = driverProcess.pid;
        return {
          page, context: null, profile: null, processRoot: () => pid, display: x.display,
          // WebKitGTK's driver emulates no network conditions: the tests' stopped server is all.
          setOffline: async () => {},
          // WebKitWebDriver drops a key-down of a key already down, so the key is held in the X
          // server instead, whose own repeat then sends it again as a real keyboard's does.
          holdKey: (key) => holdXKey(x.display, key),
          async close() {
            await closeOrKill(() => driver.call('DELETE', '', undefined, 15000), () => {});
            killGroup(pid);
            killGroup(x.pid);
          },
        };
      } catch (error) {
        if (driverProcess) killGroup(driverProcess.pid);
        killGroup(x.pid);
        throw error;
      }
    });
  },
};

// Sets the window so that the page's viewport has the size asked for: the window's frame and
// the browser's own bars take what they take.
async function fitViewport(driver, { width, height }) {
  let outer = { width, height };
  for (let attempt = 0; attempt < 3; attempt++) {
    await driver.call('POST', '/window/rect', { x: 0, y: 0, ...outer });
    const inner = await driver.call('POST', '/execute/sync', { script: 'return [innerWidth, innerHeight];', args: [] });
    if (inner[0] === width && inner[1] === height) return;
    outer = { width: outer.width + width - inner[0], height: outer.height + height - inner[1] };
  }
}

// Holds a key down through the X server (xdotool, with the X focus on the browser's window) until
// the returned release is called.
async function holdXKey(display, key) {
  const env = { ...process.env, DISPLAY: display };
  const name = XKeys[key] || key;
  const xdotool = (...args) => new Promise((resolve, reject) => {
    const child = spawn('xdotool', args, { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let errors = '';
    child.stderr.on('data', (chunk) => { errors += chunk; });
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`xdotool ${args.join(' ')}: ${errors.trim()}`))));
  });
  await xdotool('search', '--onlyvisible', '--class', 'MiniBrowser', 'windowfocus', '--sync');
  await xdotool('keydown', name);
  return () => xdotool('keyup', name);
}

const Engines = { chromium, firefox, webkit };
export const EngineNames = Object.keys(Engines);

// The engine of this run: UFO_WEB_ENGINE, or Chromium.
export function currentEngine() {
  const name = process.env.UFO_WEB_ENGINE || 'chromium';
  const engine = Engines[name];
  if (!engine) throw new Error(`UFO_WEB_ENGINE is ${name}; the engines are ${EngineNames.join(', ')}`);
  return engine;
}
export const engine = currentEngine();
