"""Screenshots of the game's window, read back as the game's own 640 x 480 picture in palette
indexes, and what the game's screen shows where."""

import array
import struct
import sys
import zlib

from .facts import FACTS, fuel_of
from .game_files import SEE_THROUGH

PIC_W, PIC_H = FACTS["screen"]["width"], FACTS["screen"]["height"]
SKY = FACTS["colors"]["sky"]
GROUND = FACTS["colors"]["ground"]
WHITE = FACTS["colors"]["text"]
GAUGE = tuple(FACTS["gauge"]["box"])  # inclusive corners
PROMPT_AT = tuple(FACTS["prompt"]["at"])
PROMPT = FACTS["prompt"]["text"]
LANDED_AT = tuple(FACTS["landed"]["at"])
LANDED = FACTS["landed"]["text"]
# Where each flame picture sits from the craft's corner: below for the up arrow, on the left for the
# right arrow, on the right for the left arrow.
FLAME_OFFSETS = {stem: tuple(offset) for stem, offset in FACTS["flames"].items()}


class Shot:
    """One screenshot of a window, pixels packed 0xRRGGBB; (x, y) is where its corner is on the
    screen."""

    def __init__(self, x, y, width, height, rows):
        self.x, self.y, self.width, self.height, self.rows = x, y, width, height, rows  # rows: array('I')

    def at(self, x, y):
        return self.rows[y][x]

    def bounds(self):
        """The smallest rectangle holding every pixel that is not black: (left, top, width, height)."""
        top = bottom = None
        left, right = self.width, -1
        for y, row in enumerate(self.rows):
            raw = row.tobytes()
            stripped = raw.lstrip(b"\0")
            if not stripped:
                continue
            top = y if top is None else top
            bottom = y
            left = min(left, (len(raw) - len(stripped)) // 4)
            right = max(right, (len(raw.rstrip(b"\0")) - 1) // 4)
        if top is None:
            return None
        return left, top, right - left + 1, bottom - top + 1


def parse_xwd(data):
    fields = struct.unpack(">25I", data[:100])
    header_size, _, pixmap_format, _, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    window_x, window_y = struct.unpack(">ii", data[88:96])
    size = bits_per_pixel // 8
    if pixmap_format != 2 or size not in (3, 4) or masks != (0xFF0000, 0xFF00, 0xFF):
        raise ValueError(f"unexpected screenshot layout {fields}")
    # Where blue, green and red sit in a pixel's bytes.
    places = {(3, 0): (0, 1, 2), (3, 1): (2, 1, 0), (4, 0): (0, 1, 2), (4, 1): (3, 2, 1)}[(size, byte_order)]
    start = header_size + 12 * ncolors
    packed = bytearray(4 * width * height)
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + size * width]
        at = 4 * width * y
        for channel, place in enumerate(places):
            packed[at + channel:at + 4 * width:4] = line[place::size]
    values = array.array("I")
    values.frombytes(bytes(packed))
    if sys.byteorder != "little":
        values.byteswap()
    return Shot(window_x, window_y, width, height, [values[y * width:(y + 1) * width] for y in range(height)])


def showing_prompt(picture, seen):
    """The picture when it shows the start prompt; otherwise None, and seen is told what it showed."""
    if picture is None:
        seen.append("no picture in the window")
        return None
    if not picture.shows_prompt():
        seen.append(f"picture at {picture.place()} with {picture.unknown} pixels not in the palette; "
                    f"the prompt reads {picture.read_text(*PROMPT_AT, len(PROMPT))!r}")
        return None
    return picture


def window_shot(server, window):
    """A screenshot of the window alone (the part on the screen), taken with its place in one go."""
    return parse_xwd(server.run("xwd", "-id", str(window), "-silent").stdout)


class Picture:
    """The game's 640 x 480 screen as read back from a screenshot, in palette indexes. left and
    top are where it is on the screen; scale is how many screen pixels a game pixel is wide."""

    def __init__(self, files, shot, left, top, scale=1):
        """left, top: the picture's corner within the shot."""
        self.files, self.shot, self.scale = files, shot, scale
        self.in_shot = (left, top)
        self.left, self.top = shot.x + left, shot.y + top
        self.unknown = 0  # pixels whose colour is not in the palette
        index_of = files.palette.index_of
        centre = scale // 2
        out = bytearray(PIC_W * PIC_H)
        if left < 0 or top < 0 or left + PIC_W * scale > shot.width or top + PIC_H * scale > shot.height:
            raise ValueError("the picture does not fit in the screenshot")
        for y in range(PIC_H):
            row = shot.rows[top + y * scale + centre]
            values = row[left + centre:left + PIC_W * scale:scale]
            line = [index_of.get(v, -1) for v in values]
            if -1 in line:
                self.unknown += line.count(-1)
                line = [max(v, 0) for v in line]
            out[y * PIC_W:(y + 1) * PIC_W] = bytes(line)
        self.idx = bytes(out)

    @classmethod
    def found(cls, files, shot):
        """The picture as the one area that is not black in the shot, at a whole scale; None while
        there is no such area."""
        box = shot.bounds()
        if box is None:
            return None
        left, top, width, height = box
        if width % PIC_W or height % PIC_H or width // PIC_W != height // PIC_H:
            return None
        return cls(files, shot, left, top, width // PIC_W)

    def at(self, x, y):
        return self.idx[y * PIC_W + x]

    def place(self):
        return self.left, self.top, self.scale

    def scaling_errors(self):
        """Screen pixels inside the picture that are not the colour of the game pixel they enlarge:
        nearest-neighbour scaling leaves none."""
        palette, s = self.files.palette.colours, self.scale
        left, top = self.in_shot
        errors = 0
        for y in range(PIC_H):
            expected = array.array("I", [palette[v] for v in self.idx[y * PIC_W:(y + 1) * PIC_W] for _ in range(s)])
            for row in self.shot.rows[top + y * s:top + (y + 1) * s]:
                shown = row[left:left + PIC_W * s]
                if shown != expected:
                    errors += sum(1 for a, b in zip(shown, expected) if a != b)
        return errors

    def column(self, x):
        return self.idx[x::PIC_W]

    def indexes(self, box):
        """The palette indexes shown in a box (inclusive corners)."""
        x1, y1, x2, y2 = box
        return {self.idx[y * PIC_W + x] for y in range(y1, y2 + 1) for x in range(x1, x2 + 1)}

    def read_text(self, x, y, count, color=WHITE):
        """The text drawn in the game's font at (x, y), one 8 x 8 cell per character."""
        return self.files.font.read(
            [sum(0x80 >> c for c in range(8) if self.at(x + 8 * i + c, y + r) == color) for r in range(8)]
            for i in range(count))

    def shows_prompt(self):
        return self.read_text(*PROMPT_AT, len(PROMPT)) == PROMPT

    def fuel(self):
        """The gauge's reading, or None when it does not read as a gauge."""
        return fuel_of(self.read_text(*FACTS["gauge"]["at"], FACTS["gauge"]["cells"]))

    def sprite_matches(self, sprite, x, y):
        for c, r, v in sprite.opaque():
            px, py = x + c, y + r
            if not (0 <= px < PIC_W and 0 <= py < PIC_H) or self.at(px, py) != v:
                return False
        return True

    def find_sprite(self, sprite):
        """Every position where the whole picture of the sprite is shown."""
        # Searching for the sprite's longest opaque run keeps the search in bytes.find.
        best = (0, 0, 0)  # row, first column, length
        for r, row in enumerate(sprite.pixels):
            c = 0
            while c < sprite.width:
                if row[c] == SEE_THROUGH:
                    c += 1
                    continue
                end = c
                while end < sprite.width and row[end] != SEE_THROUGH:
                    end += 1
                if end - c > best[2]:
                    best = (r, c, end - c)
                c = end
        r, c, length = best
        key = bytes(sprite.pixels[r][c:c + length])
        found = []
        for py in range(r, PIC_H - sprite.height + r + 1):
            line = self.idx[py * PIC_W:(py + 1) * PIC_W]
            at = line.find(key)
            while at >= 0:
                x, y = at - c, py - r
                if x >= 0 and x + sprite.width <= PIC_W and self.sprite_matches(sprite, x, y):
                    found.append((x, y))
                at = line.find(key, at + 1)
        return found

    def flame(self, craft_at, stem="firedn"):
        """Which picture (1 or 2) of a flame is shown in its place beside the craft, or None."""
        x, y = craft_at[0] + FLAME_OFFSETS[stem][0], craft_at[1] + FLAME_OFFSETS[stem][1]
        for number, flame in enumerate(self.files.flames[stem], start=1):
            if self.sprite_matches(flame, x, y):
                return number
        return None

    def save_png(self, path):
        raw = bytearray()
        palette = self.files.palette.colours
        for y in range(PIC_H):
            raw.append(0)
            for v in self.idx[y * PIC_W:(y + 1) * PIC_W]:
                rgb = palette[v]
                raw += bytes((rgb >> 16, (rgb >> 8) & 0xFF, rgb & 0xFF))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n")
            out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", PIC_W, PIC_H, 8, 2, 0, 0, 0)))
            out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
            out.write(chunk(b"IEND", b""))
