"""Runs the real game in a real window on a private virtual X server, sends it keys the way a
keyboard does, and reads its picture back from screenshots of its window.

Every test gets its own server (a free display number from `Xvfb -displayfd`) and ends every
process it started, so that the tests can run side by side and a hang fails instead of blocking.
What the window drivers share (the game's files, screenshots, waiting, the X server) is in
tests/support; this adds the SDL window's own helpers and the test build's start settings.
"""

import argparse
import functools
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support.game_files import GameFiles  # noqa: E402
from support.screen import (GAUGE, GROUND, LANDED, LANDED_AT, PIC_H, PIC_W, PROMPT, PROMPT_AT,  # noqa: E402,F401
                            SKY, WHITE, Picture, showing_prompt, window_shot)
from support.waiting import changes, stays, wait_for  # noqa: E402,F401
from support.xserver import GAME_TITLE, GameProcess, START_ATTEMPTS, XvfbServer, refused_display  # noqa: E402,F401

SCREEN_W, SCREEN_H = 1280, 1024

PAD_RIMS = (112, 113, 114)  # top line first
SLOPE_RIMS = (112, 113, 114, 116, 117, 118)
CRAFT_START = (0, 100)
# Where the test build starts a flight that lands gently without a key: just above the middle of
# a pad, sinking slowly.
GENTLE_LANDING = {"UFO_E2E_ABOVE_GROUND": "250 20 0 0.2"}

PATHS = None  # set by main()


class Paths:
    def __init__(self, dist, source, send_close, wm, e2e_game=None, resize_storm=None, key_listener=None,
                 version=None, replay_hash=None):
        self.dist = os.path.abspath(dist)
        self.replay_hash = replay_hash and os.path.abspath(replay_hash)
        # The test build's game and the helpers; only the tests that use them need them.
        self.e2e_game = e2e_game and os.path.abspath(e2e_game)
        self.resize_storm = resize_storm and os.path.abspath(resize_storm)
        self.key_listener = key_listener and os.path.abspath(key_listener)
        self.source = os.path.abspath(source)
        self.send_close = os.path.abspath(send_close)
        self.wm = os.path.abspath(wm)
        self.game = os.path.join(self.dist, "ufo")
        self.version = version  # what the build says the game's version is


@functools.cache
def sanitized():
    """Whether the game under test is the sanitizers' build: a debug build several times slower,
    whose times say nothing of the game's."""
    with open(PATHS.game, "rb") as program:
        return b"__asan_init" in program.read()


def main():
    """Takes the build's paths from the command line and hands the rest to unittest."""
    global PATHS
    parser = argparse.ArgumentParser(add_help=False)
    for option in ("--dist", "--source", "--send-close", "--wm", "--e2e-game", "--resize-storm",
                   "--key-listener", "--version"):
        parser.add_argument(option, required=True)
    parser.add_argument("--replay-hash")
    known, rest = parser.parse_known_args()
    PATHS = Paths(known.dist, known.source, known.send_close, known.wm, known.e2e_game, known.resize_storm,
                  known.key_listener, known.version, known.replay_hash)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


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


class Listener:
    """A helper that says "ready" once it listens and then prints a running count, one a line."""

    def __init__(self, proc, what):
        self.proc, self.what, self.last, self.text = proc, what, 0, b""
        first = wait_for(lambda: self.lines(0.1), 10, what=f"{what} to start")
        if first[0] != b"ready":
            raise AssertionError(f"{what} did not start: {first!r}")
        self.last = int(first[-1]) if len(first) > 1 else 0

    def lines(self, timeout):
        """Reads what has come within the timeout; gives the complete lines since the last call."""
        # Unbuffered: a buffer would hide lines from select.
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if ready:
            part = os.read(self.proc.stdout.fileno(), 65536)
            if not part and self.proc.poll() is not None:
                raise AssertionError(f"{self.what} ended with {self.proc.returncode} at {self.last}")
            self.text += part
        *complete, self.text = self.text.split(b"\n")
        return complete

    def wait_count(self, count, timeout):
        """Waits until the count reaches count; gives the count seen."""
        seen = []

        def reached():
            for line in self.lines(0.1):
                self.last = int(line)
            seen.append(self.last)
            return self.last >= count

        # The wait is in select: nothing is lost between two looks.
        wait_for(reached, timeout, what=f"{self.what} to count {count}", seen=seen, interval=0)
        return self.last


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
        manager = self.start_helper(PATHS.wm, stdout=subprocess.PIPE)
        ready, _, _ = select.select([manager.stdout], [], [], 10)
        if not ready or manager.stdout.readline() != b"ready\n":
            self.fail_to_start("the window manager did not start")

    def start_key_listener(self, window):
        """A second client listening to the window's key presses, counting them."""
        return Listener(self.start_helper(PATHS.key_listener, str(window), stdout=subprocess.PIPE), "the key listener")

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

    def close_button(self, title="Ufo"):
        """What a window manager does when the close button is clicked."""
        return self.run(PATHS.send_close, title, check=False).returncode

    def start_helper(self, *command, stdout=subprocess.DEVNULL):
        proc = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=stdout,
                                stderr=self.log, start_new_session=True)
        self.helpers.append(proc)
        return proc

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

    # pictures: every one from a screenshot of the game's window

    def shot(self, game=None):
        """A screenshot of the game's window; None while it is not shown."""
        try:
            return window_shot(self, (game or self.games[-1]).window)
        except AssertionError:
            if (self.geometry((game or self.games[-1]).window) or [False] * 5)[4]:
                raise
            return None

    def picture(self, game=None):
        """The game's picture, found as the non-black rectangle in its otherwise black window;
        None while there is none."""
        shot = self.shot(game)
        return shot and Picture.found(self.files, shot)

    def picture_at(self, left, top, scale=1, game=None):
        """The picture at a known place on the screen, also where another window covers a part."""
        shot = self.shot(game)
        if shot is None:
            raise AssertionError("the game's window is not shown")
        return Picture(self.files, shot, left - shot.x, top - shot.y, scale)

    def centred_place(self, game):
        """Where the game should show its picture in its window as it is now: centred, at the
        largest whole scale that fits."""
        x, y, w, h, _ = self.geometry(game.window)
        scale = max(1, min(w // PIC_W, h // PIC_H))
        return x + (w - PIC_W * scale) // 2, y + (h - PIC_H * scale) // 2, scale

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
            window = self.game_window(seen, visible=False)
            if window is None:
                return None
            geometry = self.geometry(window)
            if geometry is None or not geometry[4]:
                seen.append(f"window geometry {geometry}")
                return None
            game.window = window
            picture = showing_prompt(self.picture(game), seen)
            return picture and (geometry, picture)

        geometry, picture = wait_for(shown, timeout, what="the game's window and prompt", seen=seen)
        # Keys go to the window under the pointer when nobody manages focus.
        self.xdotool("mousemove", str(geometry[0] + geometry[2] // 2), str(geometry[1] + geometry[3] // 2))
        return picture

    def start_flight(self, game, key="space"):
        """Presses a key at the start prompt and waits until a whole picture shows without it. (Not
        for the prompt's row to go blank: a landing's congratulation may fill it before a look.)"""
        self.key(key)
        seen = []

        def started():
            picture = self.picture(game)
            seen.append(picture and f"{picture.unknown} pixels not in the palette, prompt {picture.shows_prompt()}")
            return picture if picture and picture.unknown == 0 and not picture.shows_prompt() else None

        return wait_for(started, 5, what="the prompt to go", seen=seen)


class FrameLog:
    """The test build's own count of the game's frames: with setting() among its start settings,
    the game writes a line "frames nanoseconds" every 10 frames, from its own clock."""

    def __init__(self, folder):
        self.path = os.path.join(folder, "frames")

    def setting(self):
        return {"UFO_E2E_FRAMES": self.path}

    def marks(self):
        """(frames, seconds) of every line written so far."""
        try:
            with open(self.path) as lines:
                return [(int(f), int(ns) / 1e9) for f, ns in (line.split() for line in lines if line.count(" ") == 1)]
        except FileNotFoundError:
            return []

    def count(self):
        marks = self.marks()
        return marks[-1][0] if marks else 0

    def wait_frames(self, more, timeout=10, what=None):
        """Waits until the game has run that many more frames: what it had to read by then, it has read."""
        target = self.count() + more
        seen = []

        def reached():
            seen.append(self.count())
            return seen[-1] >= target

        wait_for(reached, timeout, what=what or f"{more} more frames", seen=seen)


def copy_dist(into):
    folder = os.path.join(into, "dist")
    shutil.copytree(PATHS.dist, folder)
    return folder


class WindowTest(unittest.TestCase):
    """Gives each test its own X server, ended with everything it started."""

    server_args = ()

    @classmethod
    def setUpClass(cls):
        cls.files = GameFiles(PATHS.dist)

    def frame_log(self):
        folder = tempfile.mkdtemp(prefix="ufo-frames-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        return FrameLog(folder)

    def new_session(self, **options):
        session = Session.started(self.files, **options)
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

    def landed_game(self, session=None):
        """A game showing the congratulation, landed without a key."""
        session = session or self.session
        game, _ = self.launch(session=session, start=GENTLE_LANDING)
        session.start_flight(game)

        def landed():
            self.assertTrue(game.alive(), f"the game ended with {game.proc.returncode} before the congratulation")
            picture = session.picture(game)
            return picture if picture and picture.read_text(*LANDED_AT, len(LANDED)) == LANDED else None

        return game, wait_for(landed, 5, what="the congratulation")

    def assert_same_picture(self, shown, expected, what="the picture"):
        # Counting the differences keeps a failure readable; 300 kB of bytes are not.
        differ = [n for n, (a, b) in enumerate(zip(shown.idx, expected.idx)) if a != b]
        if differ:
            y, x = divmod(differ[0], PIC_W)
            self.fail(f"{what}: {len(differ)} pixels differ, the first at ({x}, {y}): "
                      f"{shown.idx[differ[0]]} instead of {expected.idx[differ[0]]}")

    def next_picture(self, session, place, earlier, timeout=5, what="the picture to change"):
        """The picture at place, scale, once it is not the earlier one any more."""
        def changed():
            picture = session.picture_at(*place)
            return picture if picture.idx != earlier.idx else None

        return wait_for(changed, timeout, what=what)

    def assert_changed(self, later, earlier, what="the picture stopped changing"):
        self.assertTrue(later.idx != earlier.idx, what)

    def assert_ends_with(self, game, code, timeout=10):
        self.assertEqual(game.wait_exit(timeout), code, game.stderr().decode(errors="replace"))
