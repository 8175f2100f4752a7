// A page served over plain HTTP from another machine gets no crypto.subtle, and the loader works
// out each file's SHA-256 itself. The loader runs here in a bare context that stands in for such a
// browser: files of every length around SHA-256's 64-byte blocks, described by Node's own digest,
// must be taken, and the same files with one byte changed refused by name.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import { test } from 'node:test';
import vm from 'node:vm';

const Loader = fs.readFileSync(new URL('../../backends/web/loader.js', import.meta.url), 'utf8');
const GameFiles = ['ufo.js', 'ufo.wasm', 'ufo.data', 'ufo-data.js'];
// The padding's 0x80 and 8-byte length fit in a block up to 55 bytes and spill into the next from
// 56; every block's edge, both sides.
const Lengths = [0, 1, 55, 56, 57, 63, 64, 65, 119, 120, 121, 127, 128, 129, 183, 184, 191, 192, 247, 248, 1000, 65536];

function bytesOf(length, seed) {
  const bytes = Buffer.alloc(length);
  let x = seed * 2654435761 + 1;
  for (let i = 0; i < length; i++) {
    x = (Math.imul(x, 1103515245) + 12345) >>> 0;
    bytes[i] = x >>> 24;
  }
  return bytes;
}
const digest = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

// Loads a page whose build describes `described` and whose server sends `served` (name -> bytes);
// resolves with the failure's text, or null once both scripts were started.
function load(described, served) {
  const scripts = [];
  const failure = { innerHTML: '', hidden: true, get textContent() { return this.innerHTML.replace(/<[^>]*>/g, ''); } };
  const build = { version: 'test', files: {} };
  for (const [name, bytes] of Object.entries(described)) build.files[name] = { size: bytes.length, sha256: digest(bytes) };
  const elements = {
    'ufo-build': { textContent: JSON.stringify(build) },
    status: { textContent: '' },
    failure,
    frame: { hidden: false },
  };
  const timers = new Set();
  const context = {
    document: {
      readyState: 'complete',
      getElementById: (id) => elements[id] || null,
      addEventListener() {},
      createElement: () => ({}),
      body: {
        classList: { add() {} },
        appendChild(element) {
          scripts.push(element);
        },
      },
    },
    location: { href: 'http://ufo.test/', protocol: 'http:' },
    navigator: {},
    isSecureContext: false,
    addEventListener() {},
    removeEventListener() {},
    console,
    performance,
    setTimeout: (fn, ms) => { const t = setTimeout(fn, ms); timers.add(t); return t; },
    clearTimeout,
    setInterval: (fn, ms) => { const t = setInterval(fn, ms); timers.add(t); return t; },
    clearInterval,
    AbortController,
    TextDecoder,
    URL,
    fetch: async (url) => new Response(served[String(url).split('?')[0]]),
    WebAssembly: { compile: async () => ({}), instantiate: async () => ({}) },
  };
  context.window = context;
  vm.createContext(context);
  assert.equal(vm.runInContext('typeof crypto', context), 'undefined', 'a context without crypto');
  vm.runInContext(Loader, context, { filename: 'loader.js' });
  return new Promise((resolve, reject) => {
    const deadline = Date.now() + 20000;
    const look = setInterval(() => {
      const done = context.ufoFailure !== undefined ? context.ufoFailure : scripts.length >= 2 ? null : undefined;
      if (done === undefined && Date.now() < deadline) return;
      clearInterval(look);
      for (const t of timers) clearTimeout(t);
      if (done === undefined) reject(new Error('the loader neither started nor failed'));
      else resolve(done);
    }, 5);
  });
}

test('over plain HTTP, files of every length around a block edge are taken whole and refused with a byte changed', async () => {
  for (let at = 0; at < Lengths.length; at += GameFiles.length) {
    const files = {};
    GameFiles.forEach((name, i) => { files[name] = bytesOf(Lengths[(at + i) % Lengths.length], at + i); });
    const lengths = GameFiles.map((name) => files[name].length).join(', ');
    assert.equal(await load(files, files), null, `files of ${lengths} bytes refused`);

    const changed = {};
    for (const [name, bytes] of Object.entries(files)) {
      changed[name] = Buffer.from(bytes);
      if (bytes.length) changed[name][bytes.length - 1] ^= 0x01;
    }
    const said = await load(files, changed);
    for (const name of GameFiles) {
      if (!files[name].length) continue;
      assert.match(said || '', new RegExp(`${name.replace('.', '\\.')} is damaged on the server: its ${files[name].length} bytes differ`),
        `${name} of ${files[name].length} bytes, its last byte changed`);
    }
  }
});
