// Why the game runs on the page's thread: the same frame loop there and in a worker that posts
// its pictures to the page, each measured over 1000 frames. Prints the figures.
// Usage: node thread_choice.js [rounds, default 2]
import path from 'node:path';
import { engine, serve } from './harness.js';

const rounds = Number(process.argv[2] || 2);
const server = await serve(path.join(path.dirname(new URL(import.meta.url).pathname), 'thread_choice'));
try {
  for (let round = 0; round < rounds; round++) {
    for (const mode of ['main', 'worker']) {
      const browser = await engine.launch({ viewport: { width: 800, height: 600 }, onConsole() {}, onPageError() {} });
      try {
        const { page } = browser;
        await page.goto(`${server.url}index.html#${mode}`);
        await page.waitForFunction(() => window.result, null, { timeout: 60000 });
        const result = await page.evaluate(() => window.result);
        console.log(`${mode.padEnd(6)} median ${result.median.toFixed(2)} ms, 99th percentile ${result.p99.toFixed(2)} ms, worst ${result.worst.toFixed(2)} ms`);
      } finally {
        await browser.close();
      }
    }
  }
} finally {
  await server.close();
}
