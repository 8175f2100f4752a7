"""What the game shows where and in which colours, the palette's way through the DAC, the font
and code page 437: read from the file that the build writes from the game's own definitions
(game-facts.json in the build folder, named by UFO_GAME_FACTS), which the page's tests read too."""

import json
import os
import re

PATH_VARIABLE = "UFO_GAME_FACTS"


def _load():
    path = os.environ.get(PATH_VARIABLE)
    if not path:
        raise RuntimeError(f"{PATH_VARIABLE} names the build's game-facts.json (e.g. build/game-facts.json)")
    with open(path, encoding="utf-8") as source:
        return json.load(source)


FACTS = _load()

DAC = FACTS["dac"]  # what each byte value of a palette file shows, 0-255
CP437 = "".join(map(chr, FACTS["cp437"]))  # the character of each code page 437 byte
# Each byte's glyph as 8 row masks, the leftmost pixel in the top bit.
GLYPHS = {int(code): tuple(rows) for code, rows in FACTS["font"].items()}
GAUGE_PATTERN = re.compile(FACTS["gauge"]["pattern"])


def encode(text):
    """The code page 437 bytes of a text."""
    return bytes(CP437.index(ch) for ch in text)


def decode(codes):
    return "".join(CP437[code] for code in codes)


def fuel_of(text):
    """The amount a gauge's text reads, or None when it does not read as the gauge."""
    match = GAUGE_PATTERN.match(text)
    return int(match.group(1)) if match else None
