"""Starts the installed game as a player does, on a private virtual X server: from a folder without
its files, from the menu entry's command, and from a folder with the player's own palette. Each
time the start prompt must show in the palette's exact colours, and Esc in flight must end the game
with 0. Run as root, it also locks the data folder and starts the game as another user, who must be
told which folder could not be read and why.

Usage: installed_game.py --game /usr/games/ufo --desktop <entry> --data <data folder> --font <glyphs>
"""

import argparse
import os
import pwd
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xvfb_server import (CLIENT_TIMEOUT, START_ATTEMPTS, GameProcess, ServerStartError,  # noqa: E402
                         XvfbServer, wait_for)

SCREEN_W, SCREEN_H = 1280, 1024
PIC_W, PIC_H = 640, 480
SKY, TEXT = 227, 255
PROMPT_AT = (150, 150)
PROMPT = "A játék elindításához nyomj meg egy gombot!"

ARGS = None  # set by main()


def shown_palette(path):
    """The 256 colours as the screen shows them, as (red, green, blue): 6-bit components widened."""
    with open(path, "rb") as source:
        raw = source.read(768)
    if len(raw) != 768:
        raise ValueError(f"{path}: shorter than 768 bytes")

    def widen(v):
        v &= 0x3F
        return (v << 2) | (v >> 4)

    return [tuple(widen(raw[3 * i + c]) for c in range(3)) for i in range(256)]


def prompt_pixels(font_path):
    """The lit pixels of the start prompt, relative to its corner, in the game's own font."""
    with open(font_path, encoding="utf-8") as source:
        text = source.read()
    glyphs = {}
    for code, body in re.findall(r"\{0x([0-9A-Fa-f]{2}),\s*\{((?:\s*\"[.X]{8}\",?){8})\s*\}\}", text):
        glyphs[int(code, 16)] = re.findall(r"\"([.X]{8})\"", body)
    lit = set()
    for i, code in enumerate(PROMPT.encode("cp437")):
        if code not in glyphs:
            raise ValueError(f"{font_path}: no glyph for 0x{code:02X}")
        for r, row in enumerate(glyphs[code]):
            lit.update((8 * i + c, r) for c, bit in enumerate(row) if bit == "X")
    return lit


class Display(XvfbServer):
    """A private Xvfb of the player's screen size."""

    def __init__(self):
        super().__init__((SCREEN_W, SCREEN_H))

    def picture(self):
        """The game's 640 x 480 picture: the one area that is not black on the otherwise black
        screen; None while there is no such area."""
        shot = subprocess.run(f"xwd -root -silent -display {self.env['DISPLAY']} | convert xwd:- -depth 8 rgb:-",
                              shell=True, env=self.env, capture_output=True, timeout=CLIENT_TIMEOUT)
        data = shot.stdout
        if shot.returncode != 0 or len(data) != 3 * SCREEN_W * SCREEN_H:
            raise AssertionError(f"no screenshot: {shot.stderr.decode(errors='replace')}")
        stride = 3 * SCREEN_W
        rows = [data[y * stride:(y + 1) * stride] for y in range(SCREEN_H)]
        lit = [y for y, row in enumerate(rows) if row.strip(b"\0")]
        if not lit:
            return None
        # Whole pixels: a dark colour may end in a zero byte.
        left = min((len(rows[y]) - len(rows[y].lstrip(b"\0"))) // 3 for y in lit)
        right = max((len(rows[y].rstrip(b"\0")) + 2) // 3 - 1 for y in lit)
        top, bottom = lit[0], lit[-1]
        if (right - left + 1, bottom - top + 1) != (PIC_W, PIC_H):
            return None
        return Picture(b"".join(rows[y][3 * left:3 * (right + 1)] for y in range(top, bottom + 1)))


class Picture:
    def __init__(self, data):
        self.data = data

    def at(self, x, y):
        at = 3 * (y * PIC_W + x)
        return tuple(self.data[at:at + 3])

    def colours(self):
        return {self.data[i:i + 3] for i in range(0, len(self.data), 3)}


class Game(GameProcess):
    def __init__(self, display, command, folder):
        super().__init__(command, folder, display.env)

    def said(self):
        return f"stdout {self.stdout()!r}, stderr {self.stderr()!r}"


class InstalledGame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.lit = prompt_pixels(ARGS.font)

    def play(self, command, folder, palette):
        """Starts the game, checks its start screen against the palette, starts the flight and ends
        it with Esc."""
        colours = shown_palette(palette)
        self.assertEqual(len(set(colours)), 256, "palette colours are not all different")
        for attempt in range(1, START_ATTEMPTS + 1):
            try:
                display = Display()
            except ServerStartError as failure:
                print(f"attempt {attempt}: {failure}", file=sys.stderr)
                continue
            self.addCleanup(display.close)
            game = Game(display, command, folder)
            self.addCleanup(game.stop)
            try:
                picture = self.wait_prompt(display, game)
            except ServerStartError as failure:
                print(f"attempt {attempt}: {failure}", file=sys.stderr)
                continue
            break
        else:
            self.fail(f"the game did not start in {START_ATTEMPTS} attempts")

        strange = picture.colours() - {bytes(c) for c in colours}
        self.assertEqual(strange, set(), "colours on the screen that are not the palette's")
        x0, y0 = PROMPT_AT
        wrong = [(x, y) for y in range(y0 - 4, y0 + 12) for x in range(x0 - 4, x0 + 8 * len(PROMPT) + 4)
                 if picture.at(x, y) != colours[TEXT if (x - x0, y - y0) in self.lit else SKY]]
        self.assertEqual(wrong, [], "pixels of the prompt and the sky around it that differ")

        # Esc at the prompt would only start the flight: a key starts it, Esc in flight ends it.
        display.run("xdotool", "key", "space")
        gone = []
        wait_for(lambda: self.prompt_gone(display, gone), 10, "the prompt to go", gone)
        display.run("xdotool", "key", "Escape")
        try:
            code = game.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the game did not end on Esc")
        self.assertEqual(code, 0, game.said())
        return picture

    def wait_prompt(self, display, game):
        seen = []

        def shown():
            try:
                return look()
            except AssertionError:
                # A window that goes while the screen is read fails the screenshot; say why it went.
                if game.alive():
                    raise
                return look()

        def look():
            if not game.alive():
                if game.proc.returncode == 1 and b"display" in game.stderr():
                    # The display refused the game's connection: a fault of the machine's load.
                    raise ServerStartError(f"the game could not open its display: {game.said()}")
                raise AssertionError(f"the game ended early with {game.proc.returncode}: {game.said()}")
            windows = display.run("xdotool", "search", "--onlyvisible", "--name", "^Ufo$", check=False)
            if len(windows.stdout.split()) != 1:
                seen.append(f"{len(windows.stdout.split())} visible windows titled Ufo")
                return None
            picture = display.picture()
            if picture is None:
                seen.append("no 640 x 480 picture on the screen")
                return None
            if not self.prompt_shown(picture):
                seen.append("no prompt yet")
                return None
            geometry = display.run("xdotool", "getwindowgeometry", "--shell", windows.stdout.split()[0])
            return picture, geometry.stdout.decode()

        picture, geometry = wait_for(shown, 20, "the game's window and prompt", seen)
        # With no window manager, keys go to the window under the pointer.
        place = dict(line.split("=", 1) for line in geometry.split())
        display.run("xdotool", "mousemove", str(int(place["X"]) + int(place["WIDTH"]) // 2),
                    str(int(place["Y"]) + int(place["HEIGHT"]) // 2))
        return picture

    def prompt_shown(self, picture):
        """Whether the prompt's pixels show in one colour and the rest of its cells in another."""
        x0, y0 = PROMPT_AT
        lit, unlit = set(), set()
        for y in range(8):
            for x in range(8 * len(PROMPT)):
                (lit if (x, y) in self.lit else unlit).add(picture.at(x0 + x, y0 + y))
        return len(lit) == 1 and len(unlit) == 1 and lit != unlit

    def prompt_gone(self, display, seen):
        picture = display.picture()
        if picture is None:
            seen.append("no picture")
            return False
        x0, y0 = PROMPT_AT
        left = sum(1 for c, r in self.lit if picture.at(x0 + c, y0 + r) != picture.at(x0 - 1, y0))
        seen.append(f"{left} prompt pixels left")
        return left == 0

    def empty_folder(self):
        folder = tempfile.mkdtemp(prefix="ufo_player_")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        return folder

    def test_from_a_folder_without_its_files_the_installed_files_are_read(self):
        self.play([ARGS.game], self.empty_folder(), os.path.join(ARGS.data, "Ufo.pal"))

    def test_the_menu_entrys_command_starts_the_game(self):
        with open(ARGS.desktop, encoding="utf-8") as entry:
            lines = entry.read().splitlines()
        execs = [line.split("=", 1)[1] for line in lines if line.startswith("Exec=")]
        self.assertEqual(len(execs), 1, "the entry has one command")
        # A menu fills in or drops the field codes; this entry should need none.
        command = [word for word in shlex.split(execs[0]) if not re.fullmatch(r"%[fFuUdDnNickvm]", word)]
        self.assertTrue(command, "the command is empty")
        # A menu starts programs from the home folder, which holds no game files.
        self.play(command, self.empty_folder(), os.path.join(ARGS.data, "Ufo.pal"))

    def test_the_players_own_palette_in_the_current_folder_wins(self):
        folder = self.empty_folder()
        for name in os.listdir(ARGS.data):
            shutil.copy(os.path.join(ARGS.data, name), folder)
        # Spelled as the game finds it only regardless of case, with a sky of its own.
        with open(os.path.join(folder, "Ufo.pal"), "rb") as source:
            palette = bytearray(source.read())
        os.remove(os.path.join(folder, "Ufo.pal"))
        sky = bytes((63 - palette[3 * SKY], 63 - palette[3 * SKY + 1], 63 - palette[3 * SKY + 2]))
        palette[3 * SKY:3 * SKY + 3] = sky
        own = os.path.join(folder, "UFO.PAL")
        with open(own, "wb") as out:
            out.write(palette)
        picture = self.play([ARGS.game], folder, own)
        self.assertNotEqual(shown_palette(own)[SKY], shown_palette(os.path.join(ARGS.data, "Ufo.pal"))[SKY])

    @unittest.skipUnless(os.geteuid() == 0, "needs root, to lock the data folder and play as another user")
    def test_a_data_folder_the_player_may_not_read_is_named_with_its_error(self):
        player = pwd.getpwnam("nobody")
        folder = self.empty_folder()
        os.chown(folder, player.pw_uid, player.pw_gid)
        mode = os.stat(ARGS.data).st_mode
        os.chmod(ARGS.data, 0o700)
        self.addCleanup(os.chmod, ARGS.data, mode)

        def become_player():
            os.setgroups([])
            os.setgid(player.pw_gid)
            os.setuid(player.pw_uid)

        for attempt in range(1, START_ATTEMPTS + 1):
            try:
                display = Display()
            except ServerStartError as failure:
                print(f"attempt {attempt}: {failure}", file=sys.stderr)
                continue
            self.addCleanup(display.close)
            env = dict(display.env, HOME=folder)
            game = GameProcess([ARGS.game], folder, env, preexec_fn=become_player)
            self.addCleanup(game.stop)
            try:
                code = game.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.fail("the game did not end")
            said = f"stdout {game.stdout()!r}, stderr {game.stderr()!r}"
            if code == 1 and b"display" in game.stderr():
                print(f"attempt {attempt}: the game could not open its display: {said}", file=sys.stderr)
                continue
            break
        else:
            self.fail(f"the game did not start in {START_ATTEMPTS} attempts")
        # The palette's open, with the reason the folder gave, naming the folder as installed.
        self.assertEqual(code, 13, said)
        self.assertEqual(game.stdout(), b"Runtime error 013 at 0100:002B.\r\n", said)
        folder_named = os.path.normpath(ARGS.data)
        self.assertIn(f"ufo: Ufo.pal: cannot open: not in the current directory, and the game's data folder "
                      f"{folder_named} cannot be read: Permission denied (error 13)".encode(), game.stderr(), said)


def main():
    global ARGS
    parser = argparse.ArgumentParser(add_help=False)
    for option in ("--game", "--desktop", "--data", "--font"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    # Stopped from outside, the running test still ends its game and its server, and no other starts.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, failfast=True)


if __name__ == "__main__":
    main()
