// The page's audit by Lighthouse (tests/web/lighthouse/, installed by the benchmark) against the
// system's Chromium, on a phone and on a desktop: its four scores and the layout shift it
// measured while the page loaded. Prints them; judges nothing.
import { execFile, spawn } from 'node:child_process';
import net from 'node:net';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { ChromiumArgs, DistDir, chromiumPath, serve } from './harness.js';

const here = path.dirname(new URL(import.meta.url).pathname);
const lighthouse = path.join(here, 'lighthouse/node_modules/.bin/lighthouse');
const run = promisify(execFile);
const server = await serve(DistDir);

// A free port for the browser's debugging connection, which Lighthouse joins.
async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve) => probe.listen(0, '127.0.0.1', resolve));
  const { port } = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}
// The browser is started here, with a profile of its own, and Lighthouse drives it.
async function browser(profile) {
  const port = await freePort();
  // No sandbox, as the browser tests' driver starts it (a root user's browser refuses one).
  const child = spawn(chromiumPath(), [...ChromiumArgs, '--no-sandbox', `--remote-debugging-port=${port}`, `--user-data-dir=${profile}`,
    'about:blank'], { stdio: 'ignore' });
  for (const deadline = Date.now() + 30000; Date.now() < deadline; await new Promise((r) => setTimeout(r, 100))) {
    try {
      if ((await fetch(`http://127.0.0.1:${port}/json/version`)).ok) return { port, child };
    } catch {
      // not listening yet
    }
  }
  child.kill('SIGKILL');
  throw new Error('the browser opened no debugging port');
}
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ufo-audit-'));
try {
  console.log('== Lighthouse: performance, accessibility, best practices, SEO (of 100), and the layout shift');
  for (const form of ['mobile', 'desktop']) {
    const report = path.join(folder, `${form}.json`);
    const { port, child } = await browser(path.join(folder, `${form}-profile`));
    try {
      await run(lighthouse, [server.url, '--quiet', '--output=json', `--output-path=${report}`, `--port=${port}`,
        '--only-categories=performance,accessibility,best-practices,seo', ...(form === 'desktop' ? ['--preset=desktop'] : [])],
      { maxBuffer: 1 << 26 });
    } finally {
      const gone = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGKILL');
      await gone;
    }
    const result = JSON.parse(fs.readFileSync(report, 'utf8'));
    if (process.env.UFO_AUDIT_SHIFTS) console.log(JSON.stringify(result.audits['layout-shifts'].details, null, 1));
    const score = (name) => String(Math.round(100 * result.categories[name].score)).padStart(3);
    const shift = result.audits['cumulative-layout-shift'].numericValue;
    const failed = Object.values(result.categories).flatMap((category) => category.auditRefs)
      .map((ref) => result.audits[ref.id]).filter((audit) => audit.score !== null && audit.score < 0.9 &&
        audit.scoreDisplayMode !== 'informative' && audit.scoreDisplayMode !== 'manual');
    console.log(`${form.padEnd(8)} performance ${score('performance')}, accessibility ${score('accessibility')}, ` +
      `best practices ${score('best-practices')}, SEO ${score('seo')}; layout shift ${shift.toFixed(4)}` +
      (failed.length ? `; below 90: ${[...new Set(failed.map((audit) => audit.id))].join(', ')}` : ''));
  }
} finally {
  await server.close();
  fs.rmSync(folder, { recursive: true, force: true });
}
