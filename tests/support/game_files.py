"""The game's own files as a test reads them: the palette as the screen shows it, the pictures as
palette indexes, and the font the game draws with."""

import os
import struct

from .facts import DAC, FACTS, GLYPHS, decode, encode

SEE_THROUGH = FACTS["colors"]["see_through"]


class Palette:
    """The 256 colours as the screen shows them, packed 0xRRGGBB, and each colour's index."""

    def __init__(self, path):
        with open(path, "rb") as source:
            raw = source.read()
        if len(raw) != 768:
            raise ValueError(f"{path}: {len(raw)} bytes, expected 768")
        self.colours = [DAC[raw[3 * i]] << 16 | DAC[raw[3 * i + 1]] << 8 | DAC[raw[3 * i + 2]] for i in range(256)]
        self.index_of = {rgb: i for i, rgb in enumerate(self.colours)}
        if len(self.index_of) != 256:
            raise ValueError(f"{path}: colours are not all different; screenshots could not be read back")

    def __getitem__(self, index):
        return self.colours[index]


class Sprite:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels  # pixels[row][column]

    def opaque(self):
        return [(c, r, v) for r, row in enumerate(self.pixels) for c, v in enumerate(row) if v != SEE_THROUGH]

    def indexes(self):
        """The palette indexes it shows."""
        return {v for _, _, v in self.opaque()}


def load_bmp(path):
    """An 8-bit uncompressed BMP: its pixels as palette indexes."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:2] != b"BM":
        raise ValueError(f"{path}: not a BMP")
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits, compression = struct.unpack_from("<HI", data, 28)
    if bits != 8 or compression != 0:
        raise ValueError(f"{path}: {bits} bits, compression {compression}")
    stride = (width + 3) & ~3
    rows = abs(height)
    pixels = []
    for r in range(rows):
        source = rows - 1 - r if height > 0 else r
        start = offset + source * stride
        pixels.append(list(data[start:start + width]))
    return Sprite(width, rows, pixels)


class Font:
    """The game's 8 x 8 glyphs by code page 437 byte, each 8 row masks with the leftmost pixel in
    the top bit."""

    def __init__(self):
        self.glyphs = GLYPHS
        # Reading back, a glyph shared by several codes reads as the first printable one.
        self.code_of = {}
        for code in sorted(self.glyphs, key=lambda c: (c < 0x20, c)):
            self.code_of.setdefault(self.glyphs[code], code)

    def text_pixels(self, text, x, y):
        """The lit pixels of a text at (x, y), and the cells it covers (inclusive corners)."""
        lit = set()
        for i, code in enumerate(encode(text)):
            if code not in self.glyphs:
                raise ValueError(f"no glyph for 0x{code:02X}")
            for r, row in enumerate(self.glyphs[code]):
                lit.update((x + 8 * i + c, y + r) for c in range(8) if row & (0x80 >> c))
        return lit, (x, y, x + 8 * len(text) - 1, y + 7)

    def read(self, cells):
        """The text of a row of cells, each 8 row masks; a cell that is no glyph reads as "?"."""
        return decode(self.code_of.get(tuple(rows), ord("?")) for rows in cells)


class GameFiles:
    """What a test needs to know about the game's pictures, colours and font: from the folder the
    game reads them from (palette: another palette file that the game is given instead)."""

    def __init__(self, folder, palette=None):
        self.folder = folder
        self.palette = Palette(palette or os.path.join(folder, "Ufo.pal"))
        self.craft = load_bmp(os.path.join(folder, "ufo.bmp"))
        self.flames = {stem: [load_bmp(os.path.join(folder, f"{stem}{n}.bmp")) for n in (1, 2)]
                       for stem in ("firedn", "firelt", "firert")}
        self.pieces = [load_bmp(os.path.join(folder, f"crash{n}.bmp")) for n in range(1, 15)]
        self.font = Font()
