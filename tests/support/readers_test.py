"""The drivers' readers of the game's screen, the window drivers' here and the page harness's
through node, against one table of cases: they must read the gauge, the texts, the palette and
code page 437 alike, and as the game writes them.

Usage: UFO_GAME_FACTS=<build>/game-facts.json readers_test.py [--node <node>]
"""

import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support.facts import DAC, GLYPHS, decode, encode, fuel_of  # noqa: E402
from support.game_files import Font  # noqa: E402
from support.screen import LANDED, PROMPT  # noqa: E402

NODE = None  # set by main()
HARNESS_FACTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web", "game_facts.js")

# The gauge as IntToText writes the amount, and what is not the gauge.
GAUGE_TEXTS = [
    ("Üzemanyag : 200 l. ", 200),
    ("Üzemanyag : 0 l.   ", 0),
    ("Üzemanyag : 7 l.?", 7),
    ("Üzemanyag : -1 l.", -1),
    ("Üzemanyag : -32768 l.", -32768),
    ("Üzemanyag : 200 l", None),
    ("Üzemanyag : l.", None),
    ("Üzemanyag :  200 l.", None),
    ("Üzemanyag : 2OO l.", None),
    ("Uzemanyag : 200 l.", None),
    (" Üzemanyag : 200 l.", None),
    ("Üzemanyag : 200 1.", None),
]
# A palette file's byte and the level the screen shows: six bits widened to eight, the upper two
# dropped.
DAC_LEVELS = [(0, 0), (1, 4), (16, 65), (32, 130), (62, 251), (63, 255), (64, 0), (127, 255), (0xC0 | 21, 85),
              (255, 255)]
# Characters of the game's texts and their bytes.
CP437_BYTES = [("A", 0x41), (" ", 0x20), ("é", 0x82), ("Ü", 0x9A), ("á", 0xA0), ("í", 0xA1), ("ö", 0x94),
               ("ü", 0x81), ("░", 0xB0), ("\u00a0", 0xFF)]
TEXTS = [PROMPT, LANDED, "Üzemanyag : -15 l.", "Gratulálok!"]


def harness(request):
    """What the page harness's readers give for the request (see below), through node."""
    script = """
import { readGameFacts } from %s;
const facts = readGameFacts(process.env.UFO_GAME_FACTS);
const request = JSON.parse(process.argv[1]);
process.stdout.write(JSON.stringify({
  fuel: request.gauge.map((text) => facts.fuelOf(text)),
  dac: request.dac.map((value) => facts.facts.dac[value]),
  codes: request.chars.map((char) => facts.encode(char)[0]),
  texts: request.texts.map((text) => facts.read(facts.encode(text).map((code) => facts.glyphs.get(code)))),
}));
""" % json.dumps("file://" + os.path.abspath(HARNESS_FACTS))
    result = subprocess.run([NODE, "--input-type=module", "-e", script, json.dumps(request)], capture_output=True,
                            text=True, timeout=60, check=False)
    if result.returncode != 0:
        raise AssertionError(f"node failed: {result.stderr}")
    return json.loads(result.stdout)


class Readers(unittest.TestCase):
    def test_the_gauge_reads_as_the_game_writes_it(self):
        for text, amount in GAUGE_TEXTS:
            self.assertEqual(fuel_of(text), amount, text)

    def test_the_palette_goes_through_the_dac(self):
        for value, level in DAC_LEVELS:
            self.assertEqual(DAC[value], level, value)

    def test_code_page_437_bytes(self):
        for char, code in CP437_BYTES:
            self.assertEqual(encode(char), bytes([code]), char)
            self.assertEqual(decode([code]), char)

    def test_texts_read_back_from_their_glyphs(self):
        font = Font()
        for text in TEXTS:
            self.assertEqual(font.read([GLYPHS[code] for code in encode(text)]), text)
        self.assertEqual(font.read([(1, 2, 3, 4, 5, 6, 7, 8)]), "?")

    def test_the_page_harness_reads_alike(self):
        if NODE is None:
            self.skipTest("no node given")
        got = harness({"gauge": [text for text, _ in GAUGE_TEXTS], "dac": [v for v, _ in DAC_LEVELS],
                       "chars": [c for c, _ in CP437_BYTES], "texts": TEXTS})
        self.assertEqual(got["fuel"], [amount for _, amount in GAUGE_TEXTS])
        self.assertEqual(got["dac"], [level for _, level in DAC_LEVELS])
        self.assertEqual(got["codes"], [code for _, code in CP437_BYTES])
        self.assertEqual(got["texts"], TEXTS)


if __name__ == "__main__":
    if len(sys.argv) > 2 and sys.argv[1] == "--node":
        NODE = sys.argv[2]
        del sys.argv[1:3]
    unittest.main(verbosity=2)
