#!/usr/bin/env python3
"""The real ufo.exe under Wine in a virtual X server.

Each run has its own X server and its own Wine prefix (made in a temporary folder, removed at the
end, with one persistent wineserver for the run); each test starts the game afresh in a copy of
the ready-to-run folder.

  test_windows_window.py --dist build-windows/dist --send-close <host send_close> [unittest args]
  test_windows_window.py --dist ... --bench FRAMES --bench-exe build-windows/bench/window_bench.exe
                         [--linux-bench build/bench/window_bench --linux-dist build/dist]
"""
import argparse
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from xvfb_server import ServerStartError, XvfbServer, refused_display, wait_for  # noqa: E402

SCREEN_W, SCREEN_H = 1600, 1200
GAME_W, GAME_H = 640, 480
SKY, GROUND, TEXT = 227, 115, 255
SEE_THROUGH = 255
PROMPT_TOP, PROMPT_BOTTOM = 150, 160  # the row band the start prompt is written in
GAUGE = (0, 469, 150, 479)  # the fuel gauge's box

ARGS = None
SESSION = None


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


def dac(value):
    six = value & 0x3F
    return (six << 2) | (six >> 4)


def load_palette(path):
    data = read_bytes(path)
    return [tuple(dac(data[3 * i + c]) for c in range(3)) for i in range(256)]


def bmp_indexes(path):
    """The palette indexes an 8-bit BMP uses."""
    data = read_bytes(path)
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width + 3) // 4 * 4
    used = set()
    for row in range(abs(height)):
        used.update(data[offset + row * stride: offset + row * stride + width])
    return used


class Shot:
    """A screenshot of the whole X screen as RGB triples."""

    def __init__(self, display):
        raw = subprocess.run(["import", "-display", display, "-window", "root", "-depth", "8", "rgb:-"],
                             check=True, capture_output=True, timeout=30).stdout
        assert len(raw) == SCREEN_W * SCREEN_H * 3, f"screenshot of {len(raw)} bytes"
        self.raw = raw

    def at(self, x, y):
        i = (y * SCREEN_W + x) * 3
        return tuple(self.raw[i:i + 3])

    def save(self, path):
        subprocess.run(["convert", "-size", f"{SCREEN_W}x{SCREEN_H}", "-depth", "8", "rgb:-", path],
                       input=self.raw, check=True, timeout=30)


class GameView:
    """The game's screen as the window shows it: where it is and at what whole scale."""

    def __init__(self, shot, left, top, scale):
        self.shot, self.left, self.top, self.scale = shot, left, top, scale

    def pixel(self, x, y):
        """The colour of the game's pixel x, y (taken from the middle of its block)."""
        s = self.scale
        return self.shot.at(self.left + x * s + s // 2, self.top + y * s + s // 2)

    def block_errors(self):
        """Game pixels whose block on the screen is not of one colour (sampled rows)."""
        errors = 0
        s = self.scale
        for y in range(0, GAME_H, 7):
            for x in range(GAME_W):
                first = self.shot.at(self.left + x * s, self.top + y * s)
                last = self.shot.at(self.left + x * s + s - 1, self.top + y * s + s - 1)
                if first != last:
                    errors += 1
        return errors

    def colours(self, box):
        x1, y1, x2, y2 = box
        return [self.pixel(x, y) for y in range(y1, y2) for x in range(x1, x2)]


class Session:
    def __init__(self, dist, send_close):
        self.dist = dist
        self.send_close = send_close
        self.scratch = tempfile.mkdtemp(prefix="ufo-windows-test-")
        self.xvfb = None
        self.wineserver_started = False
        try:
            self.start_display()
            self.env = dict(self.xvfb.env, WINEPREFIX=os.path.join(self.scratch, "prefix"),
                            WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=", LC_ALL="C.UTF-8")
            os.makedirs(self.env["WINEPREFIX"])
            # One server for the whole run, so that no start pays for it.
            subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=60)
            self.wineserver_started = True
            # The prefix is made under this display, so that Wine takes the screen's size from it.
            subprocess.run(["wineboot", "-i"], env=self.env, check=True, timeout=300,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            self.close()
            raise
        self.palette = load_palette(os.path.join(dist, "Ufo.pal"))

    def start_display(self):
        # A start that fails under load is tried again.
        for attempt in range(5):
            try:
                self.xvfb = XvfbServer((SCREEN_W, SCREEN_H))
                self.display = self.xvfb.display
                return
            except ServerStartError as failure:
                if attempt == 4:
                    raise
                print(f"attempt {attempt + 1}: {failure}", file=sys.stderr)
                time.sleep(0.2 * (attempt + 1))

    def close(self):
        if self.wineserver_started:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=60, check=False)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=60, check=False)
        if self.xvfb is not None:
            self.xvfb.close()
        shutil.rmtree(self.scratch, ignore_errors=True)

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30,
                              check=check).stdout

    def game_windows(self):
        out = self.xdotool("search", "--onlyvisible", "--name", "^Ufo$", check=False)
        return [w for w in out.split()]


class Game:
    """One ufo.exe in its own copy of the ready-to-run folder."""

    def __init__(self, session, remove=()):
        self.session = session
        self.folder = tempfile.mkdtemp(prefix="game-", dir=session.scratch)
        for name in os.listdir(session.dist):
            if name not in remove:
                shutil.copy(os.path.join(session.dist, name), self.folder)
        self.out_path = os.path.join(self.folder, "stdout.txt")
        self.err_path = os.path.join(self.folder, "stderr.txt")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(["wine", "ufo.exe"], cwd=self.folder, env=session.env, stdout=out,
                                            stderr=err, stdin=subprocess.DEVNULL)

    def stdout(self):
        return read_bytes(self.out_path)

    def stderr(self):
        return read_bytes(self.err_path).decode(errors="replace")

    def wait_exit(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def run_in_terminal(command, cwd, env, timeout=60):
    """Runs the command with a terminal as its standard streams, as when typed at a console, and
    gives its exit code and what the terminal showed (without the console's control sequences)."""
    master, slave = os.openpty()
    try:
        process = subprocess.Popen(command, cwd=cwd, env=env, stdin=slave, stdout=slave, stderr=slave)
    finally:
        os.close(slave)
    shown = b""
    deadline = time.monotonic() + timeout
    try:
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    data = os.read(master, 4096)
                except OSError:  # every writer has gone
                    break
                if not data:
                    break
                shown += data
            elif process.poll() is not None:
                break
        code = process.wait(timeout=max(1, deadline - time.monotonic()))
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise AssertionError(f"{command} still running after {timeout} s; it showed {shown!r}")
    finally:
        os.close(master)
    text = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]", b"", shown).replace(b"\r", b"").decode(errors="replace")
    return code, text


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.session = SESSION
        # Nothing left from an earlier test.
        self.assertEqual(self.session.game_windows(), [], "a game window from an earlier test is still open")
        self.game = None

    def tearDown(self):
        if self.game is not None:
            self.game.stop()
            wait_for(lambda: not self.session.game_windows(), 30, "the window to go")

    def start(self, make_game=None):
        """Starts the game and waits for its window; a start that failed for want of a display is
        tried again, anything else is the game's fault."""
        for attempt in range(3):
            self.game = make_game() if make_game else Game(self.session)
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline:
                windows = self.session.game_windows()
                if windows:
                    self.window = windows[0]
                    return
                if self.game.process.poll() is not None:
                    break
                time.sleep(0.05)
            code = self.game.process.poll()
            if code is None:
                self.fail("no window within 60 s")
            if not refused_display(self.game.stderr().encode()):
                self.fail(f"ended with {code} before its window showed: {self.game.stderr()}")
            time.sleep(0.5)
        self.fail("no window after three starts")

    def focus(self):
        # Without a window manager nobody gives the new window the keyboard.
        self.session.xdotool("windowfocus", "--sync", self.window, check=False)

    def view(self, shot=None):
        geometry = self.session.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in geometry.split())
        x, y, w, h = (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))
        scale = min(w // GAME_W, h // GAME_H)
        self.assertGreaterEqual(scale, 1, f"window of {w}x{h}")
        shot = shot or Shot(self.session.display)
        return GameView(shot, x + (w - GAME_W * scale) // 2, y + (h - GAME_H * scale) // 2, scale)

    def wait_for_view(self, condition, what, timeout=20):
        last = [None]

        def attempt():
            last[0] = self.view()
            return condition(last[0])

        try:
            wait_for(attempt, timeout, what, interval=0.1)
        except AssertionError:
            if last[0] is not None:
                last[0].shot.save(os.path.join(tempfile.gettempdir(), "ufo-windows-failed.png"))
            raise
        return last[0]

    def test_start_picture_flight_flame_gauge_and_escape(self):
        self.start()
        palette = self.session.palette
        sky, ground, text = palette[SKY], palette[GROUND], palette[TEXT]

        def start_picture(view):
            prompt = view.colours((150, PROMPT_TOP, 500, PROMPT_BOTTOM))
            return view.pixel(320, 10) == sky and text in prompt and view.pixel(600, 479) == ground

        view = self.wait_for_view(start_picture, "the start prompt over the landscape")
        self.assertGreaterEqual(view.scale, 2, "the window should take the largest whole scale that fits")
        self.assertEqual(view.block_errors(), 0, "every game pixel should be a whole block")
        exact = set(palette)
        stray = {c for c in view.colours((0, 0, GAME_W, GAME_H)) if c not in exact}
        self.assertEqual(stray, set(), "colours that are not the palette's through the DAC")
        self.assertEqual(view.shot.at(view.left - 1, view.top + 5), (0, 0, 0), "black around the picture")
        gauge_at_start = view.colours(GAUGE)

        self.focus()
        self.session.xdotool("key", "space")
        view = self.wait_for_view(lambda v: text not in v.colours((150, PROMPT_TOP, 500, PROMPT_BOTTOM)),
                                  "the prompt to go when a key starts the flight")

        flame_only = set()
        for name in ("firedn1.bmp", "firedn2.bmp"):
            flame_only |= bmp_indexes(os.path.join(self.session.dist, name))
        flame_only -= bmp_indexes(os.path.join(self.session.dist, "ufo.bmp")) | {SEE_THROUGH, SKY}
        flame_colours = {palette[i] for i in flame_only} - {sky, ground, text}
        self.assertTrue(flame_colours, "the flame should have colours of its own")

        self.session.xdotool("keydown", "Up")
        try:
            view = self.wait_for_view(
                lambda v: flame_colours & set(v.colours((0, 0, GAME_W, 460))) and v.colours(GAUGE) != gauge_at_start,
                "the flame under the craft and the gauge falling while Up is held")
        finally:
            self.session.xdotool("keyup", "Up")
        self.assertEqual(self.game.process.poll(), None)

        self.session.xdotool("key", "Escape")
        self.assertEqual(self.game.wait_exit(), 0)
        self.assertEqual(self.game.stdout(), b"")

    def geometry(self):
        values = dict(line.split("=", 1) for line in self.session.xdotool(
            "getwindowgeometry", "--shell", self.window).split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def test_alt_enter_fills_the_screen_and_comes_back(self):
        self.start()
        sky = self.session.palette[SKY]
        self.wait_for_view(lambda v: v.pixel(320, 10) == sky, "the picture")
        windowed = self.geometry()
        self.focus()
        self.session.xdotool("key", "alt+Return")
        wait_for(lambda: self.geometry() == (0, 0, SCREEN_W, SCREEN_H), 20, "the window to fill the screen")
        view = self.wait_for_view(lambda v: v.pixel(320, 10) == sky and v.pixel(639, 479) != (0, 0, 0),
                                  "the picture in the full screen")
        self.assertEqual(view.scale, min(SCREEN_W // GAME_W, SCREEN_H // GAME_H))
        self.assertEqual(view.block_errors(), 0)
        self.assertEqual(view.shot.at(5, SCREEN_H // 2), (0, 0, 0), "black around the picture")
        self.session.xdotool("key", "alt+Return")
        wait_for(lambda: self.geometry()[2:] == windowed[2:], 20, "the window's own size again")
        # Any key would start the flight: the prompt still there shows the toggle never reached the game.
        view = self.wait_for_view(lambda v: v.pixel(320, 10) == sky, "the picture in the window again")
        self.assertIn(self.session.palette[TEXT], view.colours((150, PROMPT_TOP, 500, PROMPT_BOTTOM)))
        self.assertEqual(self.game.process.poll(), None)

    def test_a_resized_window_keeps_a_whole_scale_centred_in_black(self):
        self.start()
        sky = self.session.palette[SKY]
        self.wait_for_view(lambda v: v.pixel(320, 10) == sky, "the picture")
        self.session.xdotool("windowsize", self.window, "1100", "1000")
        wait_for(lambda: self.geometry()[2:] == (1100, 1000), 20, "the new size")
        view = self.wait_for_view(lambda v: v.scale == 1 and v.pixel(320, 10) == sky, "the picture at scale 1")
        self.assertEqual(view.block_errors(), 0)
        self.assertEqual(view.shot.at(view.left - 1, view.top + 100), (0, 0, 0), "black beside the picture")
        self.assertEqual(view.shot.at(view.left + 100, view.top - 1), (0, 0, 0), "black above the picture")

    def test_a_close_request_ends_with_zero(self):
        self.start()
        self.wait_for_view(lambda v: v.pixel(320, 10) == self.session.palette[SKY], "the picture")
        subprocess.run([self.session.send_close, "Ufo"], env=self.session.env, check=True, timeout=30)
        self.assertEqual(self.game.wait_exit(), 0)

    def test_a_missing_palette_gives_the_runtime_error_and_its_number(self):
        self.game = Game(self.session, remove=("Ufo.pal",))
        self.assertEqual(self.game.wait_exit(), 2)
        self.assertEqual(self.game.stdout(), b"Runtime error 002 at 0100:002B.\r\n")
        self.assertIn("Ufo.pal", self.game.stderr())


class ArgumentsTest(unittest.TestCase):
    """The exe answers --version and refuses other arguments at once, where whoever started it
    looks: a console it was typed at, or the files its output was sent to."""

    CASES = (
        (["--version"], 0, "ufo 1.0.0\n", ""),
        (["--fast"], 2, "", "ufo: unexpected argument '--fast'\nUsage: ufo [--help | --version]\n"),
        # Beyond the ANSI code page: shown as typed in a console, UTF-8 where the streams go to files.
        (["--játék-űr"], 2, "", "ufo: unexpected argument '--játék-űr'\nUsage: ufo [--help | --version]\n"),
    )

    def test_from_a_console(self):
        for arguments, exit_code, output, diagnostic in self.CASES:
            with self.subTest(arguments=arguments):
                code, shown = run_in_terminal(["wine", "ufo.exe", *arguments], SESSION.dist, SESSION.env)
                self.assertEqual(code, exit_code, shown)
                self.assertEqual(shown, output + diagnostic)

    def test_with_the_streams_redirected(self):
        for arguments, exit_code, output, diagnostic in self.CASES:
            with self.subTest(arguments=arguments):
                result = subprocess.run(["wine", "ufo.exe", *arguments], cwd=SESSION.dist, env=SESSION.env,
                                        capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
                self.assertEqual(result.returncode, exit_code, result.stderr)
                self.assertEqual(result.stdout, output.encode())
                self.assertEqual(result.stderr, diagnostic.encode())
        self.assertEqual(SESSION.game_windows(), [], "no window for an answer")


class GameElsewhere(Game):
    """ufo.exe in a folder of its own, whose name the ANSI code page cannot hold, started from
    another folder (a shortcut's "Start in", a launcher's) holding the given files."""

    def __init__(self, session, start_files=()):
        self.session = session
        root = tempfile.mkdtemp(prefix="elsewhere-", dir=session.scratch)
        self.folder = os.path.join(root, "Játékok", "Űrhajó ÜFÓ")
        shutil.copytree(session.dist, self.folder)
        self.start_folder = os.path.join(root, "start")
        os.makedirs(self.start_folder)
        for name, data in start_files:
            with open(os.path.join(self.start_folder, name), "wb") as file:
                file.write(data)
        self.out_path = os.path.join(root, "stdout.txt")
        self.err_path = os.path.join(root, "stderr.txt")
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(["wine", os.path.join(self.folder, "ufo.exe")], cwd=self.start_folder,
                                            env=session.env, stdout=out, stderr=err, stdin=subprocess.DEVNULL)


class ProgramFolderTest(unittest.TestCase):
    """Started from another folder, the exe reads its files from its own; a palette in the
    current folder, the player's own, still wins."""

    setUp, tearDown, start, focus, view, wait_for_view = (
        WindowTest.setUp, WindowTest.tearDown, WindowTest.start, WindowTest.focus, WindowTest.view,
        WindowTest.wait_for_view)

    def test_started_from_another_folder_it_plays_with_the_files_beside_it(self):
        self.start(lambda: GameElsewhere(self.session))
        sky = self.session.palette[SKY]
        text = self.session.palette[TEXT]
        self.wait_for_view(lambda v: v.pixel(320, 10) == sky and v.pixel(600, 479) == self.session.palette[GROUND]
                           and text in v.colours((150, PROMPT_TOP, 500, PROMPT_BOTTOM)),
                           "the landscape and the prompt drawn from the files beside the exe")
        self.focus()
        self.session.xdotool("key", "space")
        self.wait_for_view(lambda v: text not in v.colours((150, PROMPT_TOP, 500, PROMPT_BOTTOM)), "the flight")
        self.session.xdotool("key", "Escape")
        self.assertEqual(self.game.wait_exit(), 0)
        self.assertEqual(self.game.stdout(), b"")

    def test_a_palette_in_the_current_folder_is_the_one_read(self):
        # Too short to be read whole, under a name of other letter case: its error shows it was the one.
        self.game = GameElsewhere(self.session, start_files=[("UFO.PAL", bytes(100))])
        self.assertEqual(self.game.wait_exit(), 100)
        self.assertRegex(self.game.stdout(), rb"^Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")


def run_bench(session, frames, windows_exe, linux_exe, linux_dist):
    """The frame period of the flight in the window, under Wine and natively, on one display."""
    folder = tempfile.mkdtemp(prefix="bench-", dir=session.scratch)
    for name in os.listdir(session.dist):
        shutil.copy(os.path.join(session.dist, name), folder)
    shutil.copy(windows_exe, folder)
    rows = []
    runs = [("Windows window under Wine", ["wine", os.path.basename(windows_exe), "period", str(frames)], folder)]
    if linux_exe:
        runs.append(("Linux window", [os.path.abspath(linux_exe), "period", str(frames)], linux_dist))
    for what, command, cwd in runs:
        result = subprocess.run(command, cwd=cwd, env=session.env, capture_output=True, text=True, timeout=600)
        if result.returncode != 0:
            raise RuntimeError(f"{what}: exit {result.returncode}: {result.stderr}")
        for line in result.stdout.splitlines():
            if line.startswith(("frame period", "pause")):
                rows.append(f"{what + ':':28} {line}")
    exe_size = os.path.getsize(os.path.join(session.dist, "ufo.exe"))
    print(f"{'ufo.exe:':28} {exe_size} bytes ({exe_size / 1024:.0f} KiB)")
    for row in rows:
        print(row)


def main():
    global ARGS, SESSION
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True)
    parser.add_argument("--send-close", default=None)
    parser.add_argument("--bench", type=int, default=0)
    parser.add_argument("--bench-exe")
    parser.add_argument("--linux-bench")
    parser.add_argument("--linux-dist")
    ARGS, rest = parser.parse_known_args()
    SESSION = Session(os.path.abspath(ARGS.dist), ARGS.send_close)
    try:
        if ARGS.bench:
            run_bench(SESSION, ARGS.bench, ARGS.bench_exe, ARGS.linux_bench, ARGS.linux_dist)
            return 0
        program = unittest.main(argv=[sys.argv[0], *rest], exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        SESSION.close()


if __name__ == "__main__":
    sys.exit(main())
