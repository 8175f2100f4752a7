// Other builds of the page for the tests: the built folder copied and changed, then stamped again
// by the build's own step, so that the page describes the files it is served with, as a real build
// of those files would.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { BuildDir, DistDir, GameFilesDir, SourceDir, sealedPage } from './harness.js';

// The build's description of its files, as the page carries it.
export function buildOf(dist) {
  const page = fs.readFileSync(path.join(dist, 'index.html'), 'utf8');
  return JSON.parse(/<script type="application\/json" id="ufo-build">([^<]*)<\/script>/.exec(page)[1]);
}

// Writes the page, its worker and its manifest again for the files now in the folder.
export function stamp(dist) {
  const files = Object.keys(buildOf(DistDir).files).filter((name) => name !== 'manifest.webmanifest');
  execFileSync('cmake', [`-DSOURCE=${path.join(SourceDir, 'backends/web')}`, `-DDIST=${dist}`, `-DFILES=${files.join(';')}`,
    '-P', path.join(SourceDir, 'backends/web/stamp.cmake')], { stdio: ['ignore', 'ignore', 'pipe'] });
  return buildOf(dist);
}

// The page's own digest (worked out with its place as zeros) and the worker's knowledge of the
// page made anew, for a page whose text a test has changed as a new build would.
export function sealPage(dist) {
  const index = path.join(dist, 'index.html');
  const worker = path.join(dist, 'sw.js');
  const page = sealedPage(fs.readFileSync(index, 'utf8'));
  fs.writeFileSync(index, page);
  const digest = /<meta name="ufo-page-sha256" content="([0-9a-f]{64})">/.exec(page)[1];
  const entry = JSON.stringify({ size: Buffer.byteLength(page), sha256: digest });
  fs.writeFileSync(worker, fs.readFileSync(worker, 'utf8').replace(/^const OwnPage = .*;$/m, `const OwnPage = ${entry};`));
  return digest;
}

// A copy of the built page with the change made to it; stamped again unless told not to.
export function copyBuild(root, name, change = () => {}, { restamp = true } = {}) {
  const dist = path.join(root, name);
  fs.cpSync(DistDir, dist, { recursive: true });
  change(dist);
  if (restamp) stamp(dist);
  return dist;
}

// Packs the game files of a folder into ufo.data and ufo-data.js in dist, by the build's own step.
export function pack(files, dist) {
  const packager = fs.readFileSync(path.join(BuildDir, 'file_packager.txt'), 'utf8').trim();
  execFileSync('cmake', ['-DPYTHON=python3', `-DPACKAGER=${packager}`, `-DFILES_DIR=${files}`, `-DDIST=${dist}`,
    '-P', path.join(SourceDir, 'backends/web/pack.cmake')], { stdio: ['ignore', 'ignore', 'pipe'] });
}

// A page of the same script and wasm with other game files, packed into a folder of its own.
export function packBuild(root, name, change) {
  const files = path.join(root, `${name}-files`);
  fs.mkdirSync(files);
  for (const file of fs.readdirSync(GameFilesDir)) fs.copyFileSync(path.join(GameFilesDir, file), path.join(files, file));
  change(files);
  return copyBuild(root, name, (dist) => pack(files, dist));
}
