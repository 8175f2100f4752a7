// The page's figures in the engine of UFO_WEB_ENGINE: its size, the time from navigation to the
// drawn start prompt (also from a server that takes 3 s an answer, beside the same with the files
// fetched one after another), the frame period over the flight's frames measured in the page, the
// CPU taken while the page waits at the start prompt, and in flight the frame period, the frames a
// second and the CPU beside the reference page's in the same engine (in Chromium also the page
// served cross-origin isolated, its pauses on the fine wait); in Chromium also the CPU in
// flight at three scales beside the reference page at the same size (UFO_BENCH=scales: only those).
// UFO_BENCH=start measures only the time to the drawn prompt beside the reference page's first
// picture, UFO_BENCH=rest only the page at rest beside an empty page.
// Prints them; judges nothing.
// Firefox and WebKit give the page a clock of whole milliseconds, so there the periods are whole
// milliseconds too; the frames a second are counted over seconds.
// Usage: node bench.js [frames, default 2000] [loads for the start time, default 10]
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import {
  DistDir, closeBrowser, engine, launchBrowser, openPage, waitForPrompt, waitInPage,
} from './harness.js';
import { faultyServer } from './fault_server.js';

const frames = Number(process.argv[2] || 2000);
const loads = Number(process.argv[3] || 10);
const cpuSeconds = Number(process.env.CPU_SECONDS || 5);

function quantile(sorted, q) {
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
}
const ms = (value) => `${value.toFixed(2)} ms`;

// The CPU time of a process and all its descendants, in seconds, from /proc.
function treeCpuSeconds(root) {
  const tick = 100; // USER_HZ on Linux
  const children = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const parent = Number(fields[1]);
      times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / tick);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  let total = 0;
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    total += times.get(pid) || 0;
    stack.push(...(children.get(pid) || []));
  }
  return total;
}

// The CPU time of the threads of one process with the given name, in seconds: the browser's own
// gamepad polling, which runs for as long as a page listens for gamepads.
function threadCpuSeconds(pid, name) {
  let total = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      if (fs.readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim() !== name) continue;
      const stat = fs.readFileSync(`/proc/${pid}/task/${task}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      total += (Number(fields[11]) + Number(fields[12])) / 100;
    } catch {
      // the thread ended meanwhile
    }
  }
  return total;
}
const GamepadPolling = 'Gamepad polling';

// The voluntary switches of every thread of a process and its descendants, by thread: the times
// each went to sleep, and so woke again.
function treeWakes(root) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  const wakes = new Map();
  const stack = [root];
  while (stack.length) {
    const pid = stack.pop();
    try {
      for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
        const status = fs.readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
        const match = /\nvoluntary_ctxt_switches:\s+(\d+)/.exec(status);
        if (match) wakes.set(task, Number(match[1]));
      }
    } catch {
      // the process or the thread ended meanwhile
    }
    stack.push(...(children.get(pid) || []));
  }
  return wakes;
}

// The CPU (% of a core, from the processes' clock ticks, which keep the time of threads that
// ended) and the wake-ups a second (of the threads alive at the end) of all the browser's
// processes over seconds.
async function browserCost(browserPid, seconds) {
  const cpu0 = treeCpuSeconds(browserPid);
  const before = treeWakes(browserPid);
  const wall0 = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  const wall = Number(process.hrtime.bigint() - wall0) / 1e9;
  const cpu = treeCpuSeconds(browserPid) - cpu0;
  let wakes = 0;
  for (const [task, count] of treeWakes(browserPid)) wakes += count - (before.get(task) || 0);
  return { cpu: 100 * cpu / wall, ticks: Math.round(cpu * 100), wakes: wakes / wall };
}
const median = (values) => quantile([...values].sort((a, b) => a - b), 0.5);

// The keys that keep the craft aloft, one every 60 ms: up every other key (gravity takes what one
// up thrust gives in about 12 frames), left and right between, so that it neither climbs nor drifts
// away. Returns the function that stops them.
function flyWithKeys(page) {
  const keys = ['ArrowUp', 'ArrowLeft', 'ArrowUp', 'ArrowRight'];
  let stopped = false;
  const done = (async () => {
    for (let i = 0; !stopped; i++) {
      const next = Date.now() + 60;
      await page.keyboard.press(keys[i % keys.length]).catch(() => {});
      const wait = next - Date.now();
      if (wait > 0) await new Promise((resolve) => setTimeout(resolve, wait));
    }
  })();
  return async () => {
    stopped = true;
    await done;
  };
}
const EmptyPage = path.join(path.dirname(new URL(import.meta.url).pathname), 'reference', 'empty');

// At rest: the page at its start prompt once its start-up work is over (the build kept for offline
// play, its worker running) and one second more, beside the empty page as long after its own
// navigation, in the same engine, rounds taking turns. The CPU is counted in the processes' clock
// ticks; an empty page that takes less than one tick in the span is counted as one, and the line
// says so.
const KeptWithinMs = 30000;
async function atRest() {
  console.log(`== at rest in ${engine.title}: the page at the start prompt beside an empty page, ${RestSeconds} s each, ` +
    `${Rounds} rounds, from one second after the page's start-up work is over`);
  const rounds = [];
  let floored = false;
  let unkept = 0;
  for (let round = 0; round < Rounds; round++) {
    const figures = {};
    let settleMs = 0;
    for (const [label, folder] of [['page', DistDir], ['empty', EmptyPage]]) {
      const session = await openPage(folder);
      try {
        if (folder === DistDir) {
          await waitForPrompt(session.page);
          await session.page.waitForFunction(() => Module.ufoKept === true, undefined, { timeout: KeptWithinMs, polling: 100 })
            .catch(() => { unkept++; });
          settleMs = await session.page.evaluate(() => performance.now()) + 1000;
        }
        const since = await session.page.evaluate(() => performance.now());
        await new Promise((resolve) => setTimeout(resolve, Math.max(1000, settleMs - since)));
        figures[label] = await browserCost(session.browser.processRoot(), RestSeconds);
      } finally {
        await session.close();
      }
    }
    rounds.push(figures);
    console.log(`the page ${figures.page.cpu.toFixed(2)} % of a core (${figures.page.ticks} ticks), ${figures.page.wakes.toFixed(0)} ` +
      `wake-ups a second; the empty page ${figures.empty.cpu.toFixed(2)} % (${figures.empty.ticks} ticks), ${figures.empty.wakes.toFixed(0)}`);
    if (figures.empty.ticks < 1) floored = true;
  }
  const cpuRatio = median(rounds.map((r) => r.page.ticks / Math.max(1, r.empty.ticks)));
  console.log(`${engine.title} at rest: the CPU of the empty page times ${cpuRatio.toFixed(2)}` +
    `${floored ? ' (an empty page under one clock tick counted as one)' : ''}, its wake-ups times ` +
    `${median(rounds.map((r) => r.page.wakes / r.empty.wakes)).toFixed(2)} (medians)` +
    `${unkept ? `; in ${unkept} rounds the page's start-up work was not over after ${KeptWithinMs / 1000} s` : ''}`);
}
const Rounds = Number(process.env.UFO_BENCH_ROUNDS || 3);
// A page at rest takes so little that the clock's ticks need ten seconds to tell it; in WebKit
// thirty, where an empty page takes less than a tick in ten.
const RestSeconds = Number(process.env.REST_SECONDS || (engine.name === 'webkit' ? 30 : 10));

function sizes() {
  console.log('== size of the page (dist/)');
  let raw = 0;
  let gzipped = 0;
  for (const name of fs.readdirSync(DistDir).sort()) {
    const bytes = fs.readFileSync(path.join(DistDir, name));
    const packed = zlib.gzipSync(bytes, { level: 9 }).length;
    raw += bytes.length;
    gzipped += packed;
    console.log(`${name.padEnd(12)} ${String(bytes.length).padStart(8)} bytes, gzip ${String(packed).padStart(7)}`);
  }
  console.log(`total        ${String(raw).padStart(8)} bytes (${(raw / 1024).toFixed(1)} KiB), gzip ${gzipped} (${(gzipped / 1024).toFixed(1)} KiB)`);
}

// The page and the reference page (tests/web/reference/, a canvas drawn while the page is read)
// take turns, each load in a fresh browser.
async function startTimes() {
  console.log(`== navigation to the drawn start prompt, ${loads} loads, each in a fresh browser, beside the reference page's first picture`);
  const presented = { page: [], reference: [] };
  for (let i = 0; i < loads; i++) {
    for (const [label, folder] of [['page', DistDir], ['reference', reference]]) {
      const session = await openPage(folder);
      try {
        await waitForPrompt(session.page);
        presented[label].push(await session.page.evaluate(() => Module.ufoPage.firstPresentAt));
      } finally {
        await session.close();
      }
    }
  }
  for (const list of Object.values(presented)) list.sort((a, b) => a - b);
  // The page hands its first picture over as the game waits at the prompt; the browser paints it
  // at its next display frame.
  console.log(`prompt drawn: median ${ms(quantile(presented.page, 0.5))}, worst ${ms(presented.page.at(-1))}; ` +
    `the reference page's first picture: median ${ms(quantile(presented.reference, 0.5))}, worst ${ms(presented.reference.at(-1))}`);
}

// From a server that takes SlowMs for every answer, the page itself included: the time to the drawn
// start prompt, the page fetching its files side by side; beside it, what the page and the same
// four files take fetched one after another (each once the one before it has been read whole),
// measured in the browser without starting the game.
const SlowMs = 3000;
async function slowServerTimes(rounds) {
  console.log(`== from a server that takes ${SlowMs / 1000} s an answer, ${rounds} loads each, each in a fresh browser`);
  const times = { page: [], oneAfterAnother: [] };
  for (let round = 0; round < rounds; round++) {
    for (const label of Object.keys(times)) {
      const server = await faultyServer(DistDir);
      server.damage('*', { kind: 'slow', delayMs: SlowMs });
      const { context, profile } = await launchBrowser({ width: 800, height: 600 });
      try {
        const page = context.pages()[0] || (await context.newPage());
        if (label === 'page') {
          await page.goto(server.url, { waitUntil: 'commit' });
          await waitInPage(page, 'the start prompt', () => Module.ufoPage && Module.ufoPage.firstPresentAt > 0, undefined, 60000);
          times.page.push(await page.evaluate(() => Module.ufoPage.firstPresentAt));
        } else {
          await page.goto(`${server.url}manifest.webmanifest`);
          times.oneAfterAnother.push(await page.evaluate(async () => {
            const start = performance.now();
            for (const name of ['index.html', 'ufo.js', 'ufo.wasm', 'ufo.data', 'ufo-data.js'])
              await (await fetch(name, { cache: 'no-store' })).arrayBuffer();
            return performance.now() - start;
          }));
        }
      } finally {
        await closeBrowser(context, profile);
        await server.close();
      }
    }
  }
  const s = (list) => list.map((t) => `${(t / 1000).toFixed(1)} s`).join(', ');
  console.log(`the page, files side by side, navigation to the drawn prompt: ${s(times.page)}`);
  console.log(`the page and its four files one after another, fetching alone: ${s(times.oneAfterAnother)}`);
}

// From navigation to the page's message, for the ways a file can fail on the server.
async function failureTimes() {
  console.log('== navigation to the message that names the failed file, each in a fresh browser');
  const faults = [['ufo.data', 'cut'], ['ufo.wasm', 'connection-cut'], ['ufo.js', 'server-error'], ['ufo-data.js', 'no-answer']];
  const out = [];
  for (const [file, kind] of faults) {
    const server = await faultyServer(DistDir);
    server.damage(file, { kind });
    const { context, profile } = await launchBrowser({ width: 800, height: 600 });
    try {
      const page = context.pages()[0] || (await context.newPage());
      await page.goto(server.url, { waitUntil: 'commit' });
      await waitInPage(page, 'the message', () => window.ufoFailure !== undefined, undefined, 60000);
      out.push(`${file} ${kind} ${(await page.evaluate(() => performance.now()) / 1000).toFixed(1)} s`);
    } finally {
      await closeBrowser(context, profile);
      await server.close();
    }
  }
  console.log(out.join('; '));
}

async function waitingCpu(session) {
  console.log(`== CPU while waiting at the start prompt, ${cpuSeconds} s from one second after it was drawn`);
  // The browser finishes its own start (compiling, caches) in the first moments.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const cdp = engine.name === 'chromium' ? await session.page.context().newCDPSession(session.page) : null;
  if (cdp) await cdp.send('Performance.enable');
  const metric = async (name) => (cdp ? (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === name).value : 0);
  const browserPid = session.browser.processRoot();
  const cpu0 = browserPid ? treeCpuSeconds(browserPid) : 0;
  const pads0 = browserPid ? threadCpuSeconds(browserPid, GamepadPolling) : 0;
  const task0 = await metric('TaskDuration');
  const wall0 = process.hrtime.bigint();
  await new Promise((resolve) => setTimeout(resolve, cpuSeconds * 1000));
  const wall = Number(process.hrtime.bigint() - wall0) / 1e9;
  const task = (await metric('TaskDuration')) - task0;
  if (cdp) console.log(`page's thread busy: ${(100 * task / wall).toFixed(2)} % of a core`);
  if (browserPid) {
    const pads = (100 * (threadCpuSeconds(browserPid, GamepadPolling) - pads0) / wall).toFixed(2);
    console.log(`all of ${engine.title}'s processes: ${(100 * (treeCpuSeconds(browserPid) - cpu0) / wall).toFixed(2)} % of a core` +
      (cdp ? `, of it the browser's gamepad polling ${pads} %` : ''));
  }
  if (cdp) await cdp.detach();
}

async function framePeriods(session) {
  console.log(`== frame period over ${frames} frames from the start key (flight, then the pieces), measured in the page`);
  const cdp = engine.name === 'chromium' ? await session.page.context().newCDPSession(session.page) : null;
  if (cdp) await cdp.send('Performance.enable');
  const taskSeconds = async () => (cdp ? (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value : 0);
  const start = await session.page.evaluate(() => Module.ufoPage.frameCount);
  const task0 = await taskSeconds();
  const wall0 = process.hrtime.bigint();
  await session.page.keyboard.press('Space');
  await waitInPage(session.page, `${frames} frames`, (n) => Module.ufoPage.frameCount >= n, start + frames + 1, frames * 30);
  const busy = (await taskSeconds()) - task0;
  const wall = Number(process.hrtime.bigint() - wall0) / 1e9;
  if (cdp) await cdp.detach();
  const [periods, presented] = await session.page.evaluate(([from, count]) => {
    const page = Module.ufoPage;
    const times = page.frameTimes;
    const presents = [];
    for (let i = Math.max(0, page.presentCount - times.length); i < page.presentCount; i++) presents.push(page.presentTimes[i % times.length]);
    const out = [];
    const withPresent = [];
    for (let i = from + 1; i <= from + count; i++) {
      const begin = times[(i - 1) % times.length];
      const end = times[i % times.length];
      out.push(end - begin);
      withPresent.push(presents.some((t) => t > begin && t <= end));
    }
    return [out, withPresent];
  }, [start, frames]);
  console.log(`${periodText(periods)}, worst ${ms(Math.max(...periods))}`);
  if (cdp) console.log(`page's thread busy meanwhile: ${(100 * busy / wall).toFixed(1)} % of a core`);
  const long = periods.map((p, i) => [p, presented[i]]).filter(([p]) => p > 11);
  console.log(`frames longer than 11 ms: ${long.length}, of them with a present: ${long.filter(([, with_]) => with_).length}; ` +
    `frames with a present: ${presented.filter(Boolean).length}`);
}

// The median and 99th percentile of frame periods, the mean, and the frames a second they make.
function periodText(periods) {
  const sorted = [...periods].sort((a, b) => a - b);
  const mean = periods.reduce((a, b) => a + b, 0) / periods.length;
  return `median ${ms(quantile(sorted, 0.5))}, 99th percentile ${ms(quantile(sorted, 0.99))}, mean ${ms(mean)}, ` +
    `${(1000 / mean).toFixed(1)} frames a second`;
}

// The page's own figures in flight, or the reference page's: from the start key on, the frames
// and the CPU that all of the browser's processes took over a few seconds, then the pictures the
// display showed, then in Chromium, with the CPU slowed four times, the frames and the pictures
// again.
async function inFlight(label, folder, { headers } = {}) {
  const session = await openPage(folder, headers ? { headers } : undefined);
  try {
    const { page } = session;
    await waitForPrompt(page);
    await new Promise((resolve) => setTimeout(resolve, 3000));
    const browserPid = session.browser.processRoot();
    await page.keyboard.press('Space');
    await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 20);
    const stopKeys = flyWithKeys(page);
    // The page tries its fractional wait only while the game pauses: the keys keep the craft
    // aloft meanwhile, and the figures start once the pauses sleep on it.
    if (headers) await waitInPage(page, 'a wait that keeps fractions', () => Module.ufoPage.timerTakesFractions, undefined, 60000);
    const [frame0, rest0] = await page.evaluate(() => [Module.ufoPage.frameCount, Module.ufoPage.restMs || 0]);
    const cpu0 = treeCpuSeconds(browserPid);
    const pads0 = threadCpuSeconds(browserPid, GamepadPolling);
    const wall0 = process.hrtime.bigint();
    await new Promise((resolve) => setTimeout(resolve, cpuSeconds * 1000));
    const wall = Number(process.hrtime.bigint() - wall0) / 1e9;
    const cpu = (100 * (treeCpuSeconds(browserPid) - cpu0) / wall).toFixed(1);
    const pads = (100 * (threadCpuSeconds(browserPid, GamepadPolling) - pads0) / wall).toFixed(1);
    const rest = await page.evaluate((from) => Module.ufoPage.restMs || 0, 0) - rest0;
    const periods = await page.evaluate((from) => {
      const meter = Module.ufoPage;
      const times = meter.frameTimes;
      const out = [];
      for (let i = Math.max(from + 1, meter.frameCount - times.length + 1); i < meter.frameCount; i++)
        out.push(times[i % times.length] - times[(i - 1) % times.length]);
      return out;
    }, frame0);
    const aloft = folder === DistDir ? await page.evaluate(() => Module.ufoPage.gameScene) === 'flight' : true;
    await stopKeys();
    const shown = await pictures(page, 3000);
    let slowed = '';
    if (engine.name === 'chromium') {
      const cdp = await page.context().newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
      slowed = `; CPU slowed 4 times: ${(await pictures(page, 3000)).text}`;
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    }
    const source = folder === DistDir ? await page.evaluate(() => Module.ufoPage.wakeSource) : '';
    const awake = folder === DistDir ? ` (awake in the pauses' rests ${(rest / wall / 10).toFixed(1)} %, sleeping on the ${source})` : '';
    console.log(`${label.padEnd(15)} ${periodText(periods)} with a key every 60 ms; CPU in flight ${cpu.padStart(5)} % of a core${awake}` +
      `${aloft ? '' : ' (THE CRAFT CAME DOWN in the window)'}` +
      `${engine.name === 'chromium' ? ` (gamepad polling ${pads} %)` : ''}; ${shown.text}${slowed}`);
    return { cpu: Number(cpu), fps: 1000 * periods.length / periods.reduce((a, b) => a + b, 0) };
  } finally {
    await session.close();
  }
}

// Over a while, the display's refreshes that showed a new picture (the pictures) and the gaps
// between them, the refreshes themselves, and the game's frames.
async function pictures(page, ms) {
  const r = await page.evaluate((duration) => new Promise((resolve) => {
    const meter = Module.ufoPage;
    const shown = [];
    let refreshes = 0;
    let seen = meter.presentCount;
    const frames0 = meter.frameCount;
    const start = performance.now();
    function look(time) {
      refreshes++;
      if (meter.presentCount !== seen) {
        seen = meter.presentCount;
        shown.push(time);
      }
      if (performance.now() - start < duration) requestAnimationFrame(look);
      else resolve({ shown, refreshes, frames: meter.frameCount - frames0, seconds: (performance.now() - start) / 1000 });
    }
    requestAnimationFrame(look);
  }), ms);
  const gaps = [];
  for (let i = 1; i < r.shown.length; i++) gaps.push(r.shown[i] - r.shown[i - 1]);
  gaps.sort((a, b) => a - b);
  const perSecond = (n) => (n / r.seconds).toFixed(1);
  return {
    text: `${perSecond(r.shown.length)} pictures/s on ${perSecond(r.refreshes)} refreshes/s, gap 99th percentile ` +
      `${gaps.length ? ms_(quantile(gaps, 0.99)) : '-'}, ${perSecond(r.frames)} frames/s`,
  };
}
const ms_ = (value) => `${value.toFixed(1)} ms`;

// The CPU that all of the browser's processes take in flight, the page at a size and the reference
// page presenting its picture at the same size: at a whole scale of 1 and 2 device pixels and at
// the fractional scale of a 1280 x 1024 window. The browser polls the gamepads for as long as a
// page listens for them, which the reference page does not: the figure is given without it too.
const Scales = [
  { label: 'whole 1x', viewport: { width: 800, height: 600 }, ratio: 1 },
  { label: 'whole 2x', viewport: { width: 800, height: 600 }, ratio: 2 },
  { label: 'fractional', viewport: { width: 1280, height: 1024 }, ratio: 1 },
];
const reference = path.join(path.dirname(new URL(import.meta.url).pathname), 'reference');
async function flightCpu(folder, scale, query = '') {
  const session = await openPage(folder, { viewport: scale.viewport, context: { deviceScaleFactor: scale.ratio }, open: false });
  try {
    const { page } = session;
    await page.goto(session.server.url + query, { waitUntil: 'load' });
    await waitForPrompt(page);
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const shown = await page.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return { width: box.width, height: box.height, scale: Module.ufoPage.scale || box.width * devicePixelRatio / 640 };
    });
    const browserPid = session.browser.processRoot();
    await page.keyboard.press('Space');
    await waitInPage(page, 'the flight', () => Module.ufoPage.frameCount > 20);
    const stopKeys = flyWithKeys(page);
    const cpu0 = treeCpuSeconds(browserPid);
    const pads0 = threadCpuSeconds(browserPid, GamepadPolling);
    const wall0 = process.hrtime.bigint();
    await new Promise((resolve) => setTimeout(resolve, cpuSeconds * 1000));
    const wall = Number(process.hrtime.bigint() - wall0) / 1e9;
    await stopKeys();
    return { cpu: 100 * (treeCpuSeconds(browserPid) - cpu0) / wall, shown,
      pads: 100 * (threadCpuSeconds(browserPid, GamepadPolling) - pads0) / wall };
  } finally {
    await session.close();
  }
}
async function scaledFlights() {
  console.log(`== CPU in flight (all of ${engine.title}) at three scales beside the reference page at the same size, ` +
    `a key every 60 ms, ${cpuSeconds} s each, ${Rounds} rounds`);
  for (const scale of Scales) {
    const ratios = [];
    for (let round = 0; round < Rounds; round++) {
      const ours = await flightCpu(DistDir, scale);
      const whole = Number.isInteger(ours.shown.scale) ? 1 : 0;
      const theirs = await flightCpu(reference, scale, `?width=${ours.shown.width}&height=${ours.shown.height}&whole=${whole}`);
      ratios.push(ours.cpu / theirs.cpu);
      console.log(`${scale.label.padEnd(11)} ${scale.viewport.width}x${scale.viewport.height} at ${scale.ratio} ` +
        `(${ours.shown.scale.toFixed(3)} device pixels a pixel): the page ${ours.cpu.toFixed(1)} % (gamepad polling ` +
        `${ours.pads.toFixed(1)} %), the reference ${theirs.cpu.toFixed(1)} %: ${(ours.cpu / theirs.cpu).toFixed(2)}x`);
    }
    console.log(`${engine.title} in flight ${scale.label}: the CPU of the reference page times ${median(ratios).toFixed(2)} ` +
      `(rounds: ${ratios.map((r) => r.toFixed(2)).join(', ')}; median)`);
  }
}
if (process.env.UFO_BENCH === 'scales') {
  await scaledFlights();
  process.exit(0);
}
if (process.env.UFO_BENCH === 'start') {
  await startTimes();
  process.exit(0);
}
if (process.env.UFO_BENCH === 'rest') {
  await atRest();
  process.exit(0);
}

// UFO_BENCH=flight measures only the flight beside the reference page, UFO_BENCH=slow only the
// start from a slow server.
if (process.env.UFO_BENCH === 'slow') {
  await slowServerTimes(2);
  await failureTimes();
  process.exit(0);
}
if (process.env.UFO_BENCH !== 'flight' && process.env.UFO_BENCH !== 'keys') {
  sizes();
  await startTimes();
  await slowServerTimes(2);
  await failureTimes();
  const session = await openPage();
  try {
    await waitForPrompt(session.page);
    await waitingCpu(session);
    await framePeriods(session);
  } finally {
    await session.close();
  }
}
console.log(`== in flight in ${engine.title}, the page beside the reference page (tests/web/reference/), ${cpuSeconds} s of frames and CPU, 3 s of pictures each`);
// The CPU a page takes wanders by a tenth or more between runs: the page and the reference page
// take turns, and the figures that decide are the medians of the rounds' ratios and frame rates.
// In Chromium also the page served cross-origin isolated, where its pauses sleep on the fine wait.
const Isolated = { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' };
const rounds = [];
const isolatedRounds = [];
for (let round = 0; round < Rounds; round++) {
  const ours = await inFlight('the page', DistDir);
  const theirs = await inFlight('reference page', reference);
  rounds.push({ ratio: ours.cpu / theirs.cpu, fps: ours.fps });
  if (engine.name === 'chromium') {
    const isolated = await inFlight('isolated page', DistDir, { headers: Isolated });
    isolatedRounds.push({ ratio: isolated.cpu / theirs.cpu, fps: isolated.fps });
  }
}
const flightLine = (what, list) => `${engine.title} in flight${what}: ${median(list.map((r) => r.fps)).toFixed(1)} frames a second, ` +
  `the CPU of the reference page times ${median(list.map((r) => r.ratio)).toFixed(2)} ` +
  `(rounds: ${list.map((r) => r.ratio.toFixed(2)).join(', ')}; medians)`;
console.log(flightLine('', rounds));
if (isolatedRounds.length) console.log(flightLine(', the page cross-origin isolated', isolatedRounds));
// UFO_BENCH=keys measures only the flight beside the reference page.
if (process.env.UFO_BENCH !== 'keys') {
  await atRest();
  await scaledFlights();
}
