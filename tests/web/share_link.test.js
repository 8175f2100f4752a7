// The share link's reading and writing, as the page runs them: every character of the alphabet
// both ways, the standard alphabet's + and / beside - and _, padding, percent-encoding, and what
// is no link of ours.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import vm from 'node:vm';
import { describe, test } from 'node:test';
import { SourceDir } from './harness.js';

const context = { atob, btoa };
vm.runInNewContext(fs.readFileSync(path.join(SourceDir, 'backends/web/share_link.js'), 'utf8'), context);
const { encode, decode, fits, MostLinkChars } = vm.runInContext('UfoShareLink', vm.createContext(context));
const bytesOf = (text) => (text === null ? null : [...text]);
const read = (text) => bytesOf(decode(text));

const Url = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_';

describe('the share link', () => {
  test('every character of the alphabet stands for its six bits, written and read', () => {
    for (let value = 0; value < 64; value++) {
      // The character first in a group of four: its six bits lead the first byte.
      const bytes = Uint8Array.of(value << 2, 0, 0);
      assert.equal(encode(bytes), Url[value] + 'AAA', `the digit ${value}`);
      assert.deepEqual(read(Url[value] + 'AAA'), [...bytes], `the digit ${Url[value]}`);
    }
  });

  test('every byte value, at each place of a group of three, comes back', () => {
    for (let at = 0; at < 3; at++) {
      const bytes = new Uint8Array(256 * 3);
      for (let i = 0; i < 256; i++) bytes[i * 3 + at] = i;
      const link = encode(bytes);
      assert.match(link, /^[A-Za-z0-9_-]*$/);
      assert.deepEqual(read(link), [...bytes]);
    }
  });

  const cases = [
    // [what, the text after #r=, the bytes, or null for no link]
    ['-', '-w', [0xfb]],
    ['_', '_w', [0xff]],
    ['+ as -', '+w', [0xfb]],
    ['/ as _', '/w', [0xff]],
    ['both alphabets in one link', '-_+/', [0xfb, 0xff, 0xbf]],
    ['no padding, one byte', 'AQ', [1]],
    ['no padding, two bytes', 'AQI', [1, 2]],
    ['padding, one byte', 'AQ==', [1]],
    ['padding, two bytes', 'AQI=', [1, 2]],
    ['percent-encoded', 'A%2B%2F', [3, 239]],
    ['percent-encoded padding', 'AQ%3D%3D', [1]],
    ['percent-encoded, lower case', '%2b%2f8', [0xfb, 0xff]],
    ['empty', '', []],
    ['padding that fills too much', 'AQ===', null],
    ['padding that fills too little', 'AQ=', null],
    ['padding within', 'AQ==AQ==', null],
    ['a lone last digit', 'AQIDB', null],
    ['a character of no alphabet', 'AQ.D', null],
    ['a space', 'AQ D', null],
    ['a broken percent-encoding', '%%%', null],
    ['a percent-encoding of no alphabet', 'AQ%21D', null],
  ];
  for (const [what, text, bytes] of cases) {
    test(`read: ${what}`, () => {
      assert.deepEqual(read(text), bytes);
    });
  }

  test('a link is offered up to the longest address every browser opens', () => {
    assert.equal(fits('x'.repeat(MostLinkChars)), true);
    assert.equal(fits('x'.repeat(MostLinkChars + 1)), false);
    assert.ok(MostLinkChars <= 1 << 20, 'longer than one engine opens');
  });
});
