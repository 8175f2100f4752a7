"""Runs the real game in a real window on a private virtual X server, sends it keys the way a
keyboard does, and reads its picture back from screenshots of the whole screen.

Every test gets its own server (a free display number from `Xvfb -displayfd`) and ends every
process it started, so that the tests can run side by side and a hang fails instead of blocking.
"""

import argparse
import array
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xvfb_server import (START_ATTEMPTS, GameProcess, ServerStartError, XvfbServer,  # noqa: E402
                         refused_display, wait_for)

SCREEN_W, SCREEN_H = 1280, 1024
PIC_W, PIC_H = 640, 480

SKY = 227
GROUND = 115
PAD_RIMS = (112, 113, 114)  # top line first
SLOPE_RIMS = (112, 113, 114, 116, 117, 118)
WHITE = 255
SEE_THROUGH = 255

GAUGE = (0, 469, 150, 479)  # inclusive corners
PROMPT_AT = (150, 150)
PROMPT = "A játék elindításához nyomj meg egy gombot!"
LANDED_AT = (200, 150)
LANDED = "Gratulálok sikeresen leszálltál!"
CRAFT_START = (0, 100)
# Where each flame picture sits from the craft's corner: below for the up arrow, on the left for the
# right arrow, on the right for the left arrow.
FLAME_OFFSETS = {"firedn": (6, 48), "firelt": (-20, 10), "firert": (36, 10)}

PATHS = None  # set by main()


class Paths:
    def __init__(self, dist, source, send_close, wm, e2e_game=None, resize_storm=None):
        self.dist = os.path.abspath(dist)
        # The test build's game and the storm maker; only the tests that use them need them.
        self.e2e_game = e2e_game and os.path.abspath(e2e_game)
        self.resize_storm = resize_storm and os.path.abspath(resize_storm)
        self.source = os.path.abspath(source)
        self.send_close = os.path.abspath(send_close)
        self.wm = os.path.abspath(wm)
        self.game = os.path.join(self.dist, "ufo")


def main():
    """Takes the build's paths from the command line and hands the rest to unittest."""
    global PATHS
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--wm", required=True)
    parser.add_argument("--e2e-game", required=True)
    parser.add_argument("--resize-storm", required=True)
    known, rest = parser.parse_known_args()
    PATHS = Paths(known.dist, known.source, known.send_close, known.wm, known.e2e_game, known.resize_storm)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


# --- the game's own files ------------------------------------------------------------------------

def dac(v):
    v &= 0x3F
    return (v << 2) | (v >> 4)


def load_palette(path):
    """The 256 colours as the screen shows them, packed 0xRRGGBB."""
    with open(path, "rb") as source:
        raw = source.read()
    if len(raw) != 768:
        raise ValueError(f"{path}: {len(raw)} bytes, expected 768")
    return [dac(raw[3 * i]) << 16 | dac(raw[3 * i + 1]) << 8 | dac(raw[3 * i + 2]) for i in range(256)]


class Sprite:
    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels  # pixels[row][column]

    def opaque(self):
        return [(c, r, v) for r, row in enumerate(self.pixels) for c, v in enumerate(row) if v != SEE_THROUGH]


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


def load_font(path):
    """The game's 8 x 8 glyphs from their source, by code page 437 byte."""
    with open(path, encoding="utf-8") as source:
        text = source.read()
    glyphs = {}
    for code, body in re.findall(r"\{0x([0-9A-Fa-f]{2}),\s*\{((?:\s*\"[.X]{8}\",?){8})\s*\}\}", text):
        glyphs[int(code, 16)] = tuple(re.findall(r"\"([.X]{8})\"", body))
    if len(glyphs) < 90:
        raise ValueError(f"{path}: only {len(glyphs)} glyphs found")
    return glyphs


def text_pixels(files, text, x, y):
    """The lit pixels of a text in the game's font at (x, y), and the cells it covers."""
    lit = set()
    for i, code in enumerate(text.encode("cp437")):
        for r, row in enumerate(files.glyphs[code]):
            for c, bit in enumerate(row):
                if bit == "X":
                    lit.add((x + 8 * i + c, y + r))
    return lit, (x, y, x + 8 * len(text) - 1, y + 7)


class GameFiles:
    """What a test needs to know about the game's pictures, colours and font."""

    def __init__(self, paths):
        self.palette = load_palette(os.path.join(paths.dist, "Ufo.pal"))
        self.index_of = {rgb: i for i, rgb in enumerate(self.palette)}
        if len(self.index_of) != 256:
            raise ValueError("palette colours are not all different; screenshots could not be read back")
        self.craft = load_bmp(os.path.join(paths.dist, "ufo.bmp"))
        self.flames = {stem: [load_bmp(os.path.join(paths.dist, f"{stem}{n}.bmp")) for n in (1, 2)]
                       for stem in ("firedn", "firelt", "firert")}
        self.pieces = [load_bmp(os.path.join(paths.dist, f"crash{n}.bmp")) for n in range(1, 15)]
        self.glyphs = load_font(os.path.join(paths.source, "platform", "font_glyphs.inc"))
        # Reading back, a glyph shared by several codes reads as the first printable one.
        self.code_of = {}
        for code in sorted(self.glyphs, key=lambda c: (c < 0x20, c)):
            self.code_of.setdefault(self.glyphs[code], code)


# --- pictures ------------------------------------------------------------------------------------

class Shot:
    """One screenshot of the whole X screen, pixels packed 0xRRGGBB."""

    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows  # rows: list of array('I')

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
    return Shot(width, height, [values[y * width:(y + 1) * width] for y in range(height)])


class Picture:
    """The game's 640 x 480 screen as read back from a screenshot, in palette indexes."""

    def __init__(self, files, shot, left, top, scale=1):
        self.files, self.shot = files, shot
        self.left, self.top, self.scale = left, top, scale
        self.unknown = 0  # pixels whose colour is not in the palette
        index_of = files.index_of
        centre = scale // 2
        out = bytearray(PIC_W * PIC_H)
        for y in range(PIC_H):
            row = shot.rows[top + y * scale + centre]
            values = row[left + centre:left + PIC_W * scale:scale]
            if len(values) != PIC_W:
                raise ValueError("the picture does not fit in the screenshot")
            line = [index_of.get(v, -1) for v in values]
            if -1 in line:
                self.unknown += line.count(-1)
                line = [max(v, 0) for v in line]
            out[y * PIC_W:(y + 1) * PIC_W] = bytes(line)
        self.idx = bytes(out)

    def at(self, x, y):
        return self.idx[y * PIC_W + x]

    def scaling_errors(self):
        """Screen pixels inside the picture that are not the colour of the game pixel they enlarge:
        nearest-neighbour scaling leaves none."""
        palette, s = self.files.palette, self.scale
        errors = 0
        for y in range(PIC_H):
            expected = array.array("I", [palette[v] for v in self.idx[y * PIC_W:(y + 1) * PIC_W] for _ in range(s)])
            for row in self.shot.rows[self.top + y * s:self.top + (y + 1) * s]:
                shown = row[self.left:self.left + PIC_W * s]
                if shown != expected:
                    errors += sum(1 for a, b in zip(shown, expected) if a != b)
        return errors

    def column(self, x):
        return self.idx[x::PIC_W]

    def read_text(self, x, y, count, color=WHITE):
        """The text drawn in the game's font at (x, y), one 8 x 8 cell per character."""
        chars = bytearray()
        for i in range(count):
            rows = tuple("".join("X" if self.at(x + 8 * i + c, y + r) == color else "." for c in range(8))
                         for r in range(8))
            chars.append(self.files.code_of.get(rows, ord("?")))
        return chars.decode("cp437")

    def fuel(self):
        """The gauge's reading, or None when it does not read as a gauge."""
        match = re.fullmatch(r"Üzemanyag : (-?\d+) l\.\s*", self.read_text(0, 469, 19))
        return int(match.group(1)) if match else None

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
        palette = self.files.palette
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


def pad_tops(picture, below=170):
    """For each of the 8 pads, the set of rows where its columns stop being sky (searched from
    row `below` down, under the craft's start and the prompt)."""
    tops = []
    for pad in range(8):
        rows = set()
        for x in range(80 * pad, 80 * pad + 40):
            column = picture.column(x)
            y = below
            while y < PIC_H and column[y] == SKY:
                y += 1
            rows.add(y)
        tops.append(rows)
    return tops


def pad_heights(picture):
    """The landscape's pad heights as the picture shows them."""
    heights = []
    for rows in pad_tops(picture):
        if len(rows) != 1:
            raise AssertionError(f"a pad's columns start at different rows: {sorted(rows)}")
        heights.append(478 - rows.pop())
    return heights


# --- processes -----------------------------------------------------------------------------------

class Game(GameProcess):
    def __init__(self, session, folder, closed=(), start=None):
        """closed: standard descriptors (0, 1, 2) that the game starts without. start: the
        test build's setting for where the flight starts ({"UFO_E2E_START": "x y vx vy"} or
        {"UFO_E2E_ABOVE_GROUND": "x gap vx vy"}); without it the shipped game runs."""
        self.session = session

        def close_streams():
            for descriptor in closed:
                os.close(descriptor)

        program = PATHS.e2e_game if start else os.path.join(folder, "ufo")
        super().__init__([program], folder, {**session.env, **(start or {})},
                         preexec_fn=close_streams if closed else None)
        self.window = None

    def wait_exit(self, timeout=10):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the game did not end within {timeout} s")

    def rss_kb(self):
        with open(f"/proc/{self.proc.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        raise AssertionError("no VmRSS")


class Session(XvfbServer):
    """A private Xvfb and the clients that talk to it."""

    def __init__(self, files, extra_server_args=(), screen=(SCREEN_W, SCREEN_H), window_manager=False):
        self.files = files
        # Before the server starts: a failed start closes the session.
        self.games = []
        self.helpers = []
        super().__init__(screen, extra_server_args)
        if window_manager:
            self.start_window_manager()

    def start_window_manager(self):
        manager = subprocess.Popen([PATHS.wm], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=self.log, start_new_session=True)
        self.helpers.append(manager)
        ready, _, _ = select.select([manager.stdout], [], [], 10)
        if not ready or manager.stdout.readline() != b"ready\n":
            self.fail_to_start("the window manager did not start")

    def close(self):
        for game in self.games:
            game.stop()
        for helper in self.helpers:
            if helper.poll() is None:
                helper.kill()
            helper.wait(timeout=10)
            if helper.stdout:
                helper.stdout.close()
        super().close()

    # X clients

    def xdotool(self, *args):
        return self.run("xdotool", *args).stdout.decode()

    def key(self, *names, delay_ms=None):
        self.xdotool("key", *(["--delay", str(delay_ms)] if delay_ms is not None else []), *names)

    def close_button(self):
        """What a window manager does when the close button is clicked."""
        return self.run(PATHS.send_close, "Ufo", check=False).returncode

    def start_helper(self, *command, stdout=subprocess.DEVNULL):
        proc = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.helpers.append(proc)
        return proc

    def windows_named(self, pattern):
        result = self.run("xdotool", "search", "--name", pattern, check=False)
        return [int(w) for w in result.stdout.split()]

    def geometry(self, window):
        """(x, y, width, height, viewable) of a window, from xwininfo."""
        info = self.run("xwininfo", "-id", str(window), check=False).stdout.decode()
        values = {}
        for name, key in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"), ("Width", "w"),
                          ("Height", "h")):
            match = re.search(rf"{name}:\s+(-?\d+)", info)
            if not match:
                return None
            values[key] = int(match.group(1))
        return values["x"], values["y"], values["w"], values["h"], "IsViewable" in info

    # pictures

    def shot(self):
        data = self.run("xwd", "-root", "-silent", "-display", self.display).stdout
        return parse_xwd(data)

    def picture(self):
        """The game's picture, found as the non-black rectangle on the otherwise black screen."""
        shot = self.shot()
        box = shot.bounds()
        if box is None:
            return None
        left, top, width, height = box
        if width % PIC_W or height % PIC_H or width // PIC_W != height // PIC_H:
            return None
        return Picture(self.files, shot, left, top, width // PIC_W)

    def window_picture(self, game):
        """The picture from a screenshot of the game's window alone: a quarter of the whole
        screen's bytes, so that samples come quicker."""
        data = self.run("xwd", "-id", str(game.window), "-silent", "-display", self.display).stdout
        shot = parse_xwd(data)
        scale = max(1, min(shot.width // PIC_W, shot.height // PIC_H))
        return Picture(self.files, shot, (shot.width - PIC_W * scale) // 2, (shot.height - PIC_H * scale) // 2, scale)

    def picture_at(self, left, top, scale=1):
        """The picture at a known place, which is quicker than finding it."""
        return Picture(self.files, self.shot(), left, top, scale)

    # the game

    def start_game(self, folder=None, closed=(), start=None):
        # A game left running by a failed subtest is ended first: each game starts alone.
        for earlier in self.games:
            earlier.stop()
        game = Game(self, folder or PATHS.dist, closed, start)
        self.games.append(game)
        return game

    def wait_window(self, game, timeout=15):
        """Waits until the game's window is mapped and shows the start prompt; keys sent before are lost."""
        seen = []

        def shown():
            if not game.alive():
                raise AssertionError(f"the game ended early with {game.proc.returncode}: {game.stderr()!r}; "
                                     f"the X server said: {self.server_log()[-2000:]!r}")
            windows = self.windows_named("^Ufo$")
            if len(windows) != 1:
                seen.append(f"{len(windows)} windows titled Ufo")
                return None
            geometry = self.geometry(windows[0])
            if geometry is None or not geometry[4]:
                seen.append(f"window geometry {geometry}")
                return None
            picture = self.picture()
            if picture is None:
                seen.append(f"no picture in the screen; non-black area {self.shot().bounds()}")
                return None
            prompt = picture.read_text(*PROMPT_AT, len(PROMPT))
            if prompt != PROMPT:
                seen.append(f"picture at ({picture.left}, {picture.top}) {picture.scale}x with "
                            f"{picture.unknown} pixels not in the palette; the prompt reads {prompt!r}")
                return None
            return windows[0], geometry, picture

        game.window, geometry, picture = wait_for(shown, timeout, what="the game's window and prompt", seen=seen)
        # Keys go to the window under the pointer when nobody manages focus.
        self.xdotool("mousemove", str(geometry[0] + geometry[2] // 2), str(geometry[1] + geometry[3] // 2))
        return picture

    def start_flight(self, game, key="space"):
        """Presses a key at the start prompt and waits until the prompt has gone."""
        self.key(key)

        def started():
            picture = self.picture_at(*self.pic_origin(game))
            return picture if picture.read_text(*PROMPT_AT, len(PROMPT)).strip() == "" else None

        return wait_for(started, 5, what="the prompt to go")

    def pic_origin(self, game):
        x, y, w, h, _ = self.geometry(game.window)
        scale = max(1, min(w // PIC_W, h // PIC_H))
        return x + (w - PIC_W * scale) // 2, y + (h - PIC_H * scale) // 2, scale


def copy_dist(into):
    folder = os.path.join(into, "dist")
    shutil.copytree(PATHS.dist, folder)
    return folder


class WindowTest(unittest.TestCase):
    """Gives each test its own X server, ended with everything it started."""

    server_args = ()

    @classmethod
    def setUpClass(cls):
        cls.files = GameFiles(PATHS)

    def new_session(self, **options):
        for attempt in range(1, START_ATTEMPTS + 1):
            try:
                session = Session(self.files, **options)
                break
            except ServerStartError:
                if attempt == START_ATTEMPTS:
                    raise
        self.addCleanup(session.close)
        return session

    @property
    def session(self):
        if not hasattr(self, "_session"):
            self._session = self.new_session(extra_server_args=self.server_args)
        return self._session

    def launch(self, folder=None, session=None, closed=(), start=None):
        session = session or self.session
        for attempt in range(1, START_ATTEMPTS + 1):
            game = session.start_game(folder, closed, start)
            try:
                return game, session.wait_window(game)
            except AssertionError:
                # A loaded server now and then refuses a connection; that is no fault of the game.
                if game.alive() or attempt == START_ATTEMPTS or not refused_display(game.stderr()):
                    raise

    def assert_same_picture(self, shown, expected, what="the picture"):
        # Counting the differences keeps a failure readable; 300 kB of bytes are not.
        differ = [n for n, (a, b) in enumerate(zip(shown.idx, expected.idx)) if a != b]
        if differ:
            y, x = divmod(differ[0], PIC_W)
            self.fail(f"{what}: {len(differ)} pixels differ, the first at ({x}, {y}): "
                      f"{shown.idx[differ[0]]} instead of {expected.idx[differ[0]]}")

    def assert_changed(self, later, earlier, what="the picture stopped changing"):
        self.assertTrue(later.idx != earlier.idx, what)

    def assert_ends_with(self, game, code, timeout=10):
        self.assertEqual(game.wait_exit(timeout), code, game.stderr().decode(errors="replace"))
