// What the game shows where and in which colours, the palette's way through the DAC, the font and
// code page 437: read from the file that the build writes from the game's own definitions
// (game-facts.json in the build folder), which the window drivers read too.
import fs from 'node:fs';

export function readGameFacts(file) {
  const facts = JSON.parse(fs.readFileSync(file, 'utf8'));
  // Each byte's glyph as 8 row masks, the leftmost pixel in the top bit.
  const glyphs = new Map(Object.entries(facts.font).map(([code, rows]) => [Number(code), rows]));
  // Reading back, a glyph shared by several codes reads as the first printable one.
  const codeOf = new Map();
  for (const code of [...glyphs.keys()].sort((a, b) => (a < 0x20) - (b < 0x20) || a - b)) {
    const key = glyphs.get(code).join(',');
    if (!codeOf.has(key)) codeOf.set(key, code);
  }
  const gauge = new RegExp(facts.gauge.pattern);
  return {
    facts,
    glyphs,
    // The code page 437 bytes of a text.
    encode(text) {
      return [...text].map((char) => {
        const code = facts.cp437.indexOf(char.codePointAt(0));
        if (code < 0) throw new Error(`no code page 437 code for ${char}`);
        return code;
      });
    },
    // The text of a row of cells, each 8 row masks; a cell that is no glyph reads as "?".
    read(cells) {
      return cells.map((rows) => {
        const code = codeOf.get(rows.join(','));
        return code === undefined ? '?' : String.fromCodePoint(facts.cp437[code]);
      }).join('');
    },
    // The amount a gauge's text reads, or null when it does not read as the gauge.
    fuelOf(text) {
      const match = gauge.exec(text);
      return match ? Number(match[1]) : null;
    },
  };
}
