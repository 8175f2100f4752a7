// Other builds of the page for the tests: the built folder copied and changed, then stamped again
// by the build's own step, so that the page describes the files it is served with, as a real build
// of those files would.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { BuildDir, DistDir, GameFilesDir, SourceDir } from './harness.js';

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

// A copy of the built page with the change made to it; stamped again unless told not to.
export function copyBuild(root, name, change = () => {}, { restamp = true } = {}) {
  const dist = path.join(root, name);
  fs.cpSync(DistDir, dist, { recursive: true });
  change(dist);
  if (restamp) stamp(dist);
  return dist;
}

// A page of the same script and wasm with other game files, packed into a folder of its own.
export function packBuild(root, name, change) {
  const files = path.join(root, `${name}-files`);
  fs.mkdirSync(files);
  for (const file of fs.readdirSync(GameFilesDir)) fs.copyFileSync(path.join(GameFilesDir, file), path.join(files, file));
  change(files);
  return copyBuild(root, name, (dist) => {
    const packager = fs.readFileSync(path.join(BuildDir, 'file_packager.txt'), 'utf8').trim();
    execFileSync('python3', [packager, 'ufo.data', '--preload', `${files}@/`, '--js-output=ufo-data.js', '--no-node'],
      { cwd: dist, stdio: ['ignore', 'ignore', 'pipe'] });
  });
}
