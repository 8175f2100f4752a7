// The page's files are the same bytes from any build folder, and name none: the steps that differ
// from one folder to another (the packing of the game's files and the stamping of the page) run in
// two folders of other names and lengths and give the same files; the built folder holds no path
// of the machine that built it.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';
import { BuildDir, DistDir, GameFilesDir, SourceDir } from './harness.js';
import { pack, stamp } from './builds.js';

// What the packing and the stamping write.
const Written = ['ufo.data', 'ufo-data.js', 'index.html', 'sw.js', 'manifest.webmanifest'];
// What the compiler and the icon maker write, taken as built.
const Taken = ['ufo.js', 'ufo.wasm', 'ufo.svg', 'ufo-16.png', 'ufo-32.png', 'ufo-192.png', 'ufo-512.png'];

let root;
before(() => {
  root = fs.mkdtempSync(path.join(os.tmpdir(), 'ufo-web-builds-'));
});
after(() => fs.rmSync(root, { recursive: true, force: true }));

// A build in a folder of its own: the game files copied there (in another order than the name
// order), packed and stamped there.
function buildIn(folder) {
  const files = path.join(folder, 'game-files');
  const dist = path.join(folder, 'dist');
  fs.mkdirSync(files, { recursive: true });
  fs.mkdirSync(dist);
  for (const name of fs.readdirSync(GameFilesDir).sort().reverse()) fs.copyFileSync(path.join(GameFilesDir, name), path.join(files, name));
  for (const name of Taken) fs.copyFileSync(path.join(DistDir, name), path.join(dist, name));
  pack(files, dist);
  stamp(dist);
  return dist;
}

describe('one source, one page', () => {
  test('two build folders give the same bytes, which name neither folder', () => {
    const one = buildIn(path.join(root, 'a'));
    const two = buildIn(path.join(root, 'a much longer build folder', 'web'));
    for (const name of Written) {
      const bytes = fs.readFileSync(path.join(one, name));
      assert.ok(bytes.equals(fs.readFileSync(path.join(two, name))), `${name} differs between the two folders`);
      for (const folder of [one, two, root]) assert.equal(bytes.includes(folder), false, `${name} names ${folder}`);
    }
  });

  test('the built page names no folder of the machine that built it', () => {
    const folders = [BuildDir, SourceDir, GameFilesDir, os.tmpdir() + path.sep, os.homedir() + path.sep];
    for (const name of fs.readdirSync(DistDir)) {
      const bytes = fs.readFileSync(path.join(DistDir, name));
      for (const folder of folders) assert.equal(bytes.includes(folder), false, `${name} names ${folder}`);
    }
  });

  test('the built page is what the packing and the stamping give anywhere else', () => {
    const elsewhere = buildIn(path.join(root, 'elsewhere'));
    for (const name of Written)
      assert.ok(fs.readFileSync(path.join(DistDir, name)).equals(fs.readFileSync(path.join(elsewhere, name))), `${name} differs`);
  });
});
