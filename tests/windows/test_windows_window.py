#!/usr/bin/env python3
"""The real ufo.exe under Wine in a virtual X server.

Each run has its own X server and its own Wine prefix (made in a temporary folder, removed at the
end, with one persistent wineserver for the run); each test starts the game afresh in a copy of
the ready-to-run folder.

  test_windows_window.py --dist build-windows/dist --send-close <host send_close> --version <the build's>
                         [--shelf-apart] [unittest args]
  test_windows_window.py --dist ... --bench FRAMES --bench-exe build-windows/bench/window_bench.exe
                         [--linux-bench build/bench/window_bench --linux-dist build/dist]
"""
import argparse
import ctypes
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support import landscape  # noqa: E402
from support.game_files import GameFiles  # noqa: E402
from support.replays import REPLAY_OVER_TITLE, REPLAY_TITLE, picture_hash, shelf  # noqa: E402
from support.screen import GROUND, PIC_H, PIC_W, SKY, Picture, window_shot  # noqa: E402
from support.waiting import wait_for  # noqa: E402
from support.wine import WinePrefix  # noqa: E402
from support.xserver import GAME_TITLE, START_ATTEMPTS, XvfbServer, refused_display  # noqa: E402

SCREEN_W, SCREEN_H = 1600, 1200
SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

ARGS = None
SESSION = None


def read_bytes(path):
    with open(path, "rb") as file:
        return file.read()


class Session:
    """One X server and one Wine prefix for the whole run."""

    def __init__(self, dist, send_close):
        self.dist = dist
        self.send_close = send_close
        self.files = GameFiles(dist)
        self.xvfb = XvfbServer.started((SCREEN_W, SCREEN_H))
        try:
            # The prefix is made under this display, so that Wine takes the screen's size from it.
            self.wine = WinePrefix(self.xvfb.env)
        except BaseException:
            self.xvfb.close()
            raise
        # Wine reads the names of the files and the arguments in the locale's character set.
        self.env = dict(self.wine.env, LC_ALL="C.UTF-8")
        self.scratch = self.wine.scratch

    def close(self):
        self.wine.close()
        self.xvfb.close()

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30,
                              check=check).stdout

    def game_windows(self):
        return self.xvfb.visible_windows(GAME_TITLE)


def cpu_ticks(pid):
    """The process's user and system time so far, in clock ticks."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


class Game:
    """One ufo.exe in its own copy of the ready-to-run folder."""

    def __init__(self, session, remove=(), streams=True, arguments=(), extra=()):
        """streams: False starts it as Explorer does, with no standard streams, so that an error
        shows in a message box. arguments: for ufo.exe; extra: more files copied into its folder."""
        self.session = session
        self.folder = tempfile.mkdtemp(prefix="game-", dir=session.scratch)
        for name in os.listdir(session.dist):
            if name not in remove:
                shutil.copy(os.path.join(session.dist, name), self.folder)
        for path in extra:
            shutil.copy(path, self.folder)
        self.out_path = os.path.join(self.folder, "stdout.txt")
        self.err_path = os.path.join(self.folder, "stderr.txt")
        # Windows' own start command passes on no streams, and waits to give the exit code.
        self.streams = streams
        command = (["wine", "ufo.exe"] if streams else ["wine", "start", "/wait", "ufo.exe"]) + list(arguments)
        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.process = subprocess.Popen(command, cwd=self.folder, env=session.env, stdout=out, stderr=err,
                                            stdin=subprocess.DEVNULL)

    def stdout(self):
        return read_bytes(self.out_path)

    def stderr(self):
        return read_bytes(self.err_path).decode(errors="replace")

    def wait_exit(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def stop(self):
        if self.process.poll() is None:
            if not self.streams:
                # The exe is start's child, not this process.
                subprocess.run(["wine", "taskkill", "/f", "/im", "ufo.exe"], env=self.session.env,
                               capture_output=True, timeout=60, check=False)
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


class WindowCase(unittest.TestCase):
    """One game window at a time in the run's X server, and how to look at it."""

    def setUp(self):
        self.session = SESSION
        # Nothing left from an earlier test.
        self.assertEqual(self.session.game_windows(), [], "a game window from an earlier test is still open")
        self.game = None

    def tearDown(self):
        if self.game is not None:
            self.game.stop()
            self.game = None
            wait_for(lambda: not self.session.game_windows(), 30, "the window to go")

    def start(self, make_game=None):
        """Starts the game and waits for its window; a start that failed for want of a display is
        tried again, anything else is the game's fault."""
        for _ in range(START_ATTEMPTS):
            self.game = make_game() if make_game else Game(self.session)
            seen = []
            window = wait_for(lambda: self.session.xvfb.game_window(seen) or self.game.process.poll() is not None,
                              60, "the game's window", seen)
            if window is not True:
                self.window = window
                return
            code = self.game.process.returncode
            if not refused_display(self.game.stderr().encode()):
                self.fail(f"ended with {code} before its window showed: {self.game.stderr()}")
        self.fail(f"no window after {START_ATTEMPTS} starts")

    def focus(self):
        # Without a window manager nobody gives the new window the keyboard.
        self.session.xdotool("windowfocus", "--sync", str(self.window), check=False)

    def wait_for_view(self, condition, what, timeout=20):
        """Waits for a picture in the window (the one area that is not black there) for which
        condition(picture) holds; a failure leaves the last one in the temporary folder."""
        last = [None]

        def attempt():
            last[0] = Picture.found(self.session.files, window_shot(self.session.xvfb, self.window))
            return last[0] is not None and condition(last[0])

        try:
            wait_for(attempt, timeout, what, interval=0.1)
        except AssertionError:
            if last[0] is not None:
                last[0].save_png(os.path.join(tempfile.gettempdir(), "ufo-windows-failed.png"))
            raise
        return last[0]

    def geometry(self):
        values = dict(line.split("=", 1) for line in self.session.xdotool(
            "getwindowgeometry", "--shell", str(self.window)).split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


class WindowTest(WindowCase):
    def test_start_picture_flight_flame_gauge_and_escape(self):
        self.start()
        files = self.session.files

        def start_picture(picture):
            return picture.at(320, 10) == SKY and picture.shows_prompt() and picture.at(600, 479) == GROUND

        # Found as the only area that is not black: black all around it.
        picture = self.wait_for_view(start_picture, "the start prompt over the landscape")
        self.assertGreaterEqual(picture.scale, 2, "the window should take the largest whole scale that fits")
        self.assertEqual(picture.scaling_errors(), 0, "every game pixel should be a whole block")
        self.assertEqual(picture.unknown, 0, "colours that are not the palette's through the DAC")
        self.assertEqual(picture.fuel(), 200)

        self.focus()
        self.session.xdotool("key", "space")
        self.wait_for_view(lambda p: p.unknown == 0 and not p.shows_prompt(),
                           "the prompt to go when a key starts the flight")

        def thrusting(picture):
            crafts = picture.find_sprite(files.craft)
            return len(crafts) == 1 and picture.flame(crafts[0]) and (picture.fuel() or 200) < 200

        self.session.xdotool("keydown", "Up")
        try:
            self.wait_for_view(thrusting, "the flame under the craft and the gauge falling while Up is held")
        finally:
            self.session.xdotool("keyup", "Up")
        self.assertEqual(self.game.process.poll(), None)

        self.session.xdotool("key", "Escape")
        self.assertEqual(self.game.wait_exit(), 0)
        self.assertEqual(self.game.stdout(), b"")

    def test_at_the_prompt_the_exe_sleeps(self):
        self.start()
        self.wait_for_view(lambda p: p.shows_prompt(), "the start prompt")
        # Wine runs the exe in the process it was started as; its threads all count.
        pid = self.game.process.pid
        spent = cpu_ticks(pid)
        time.sleep(4)
        spent = cpu_ticks(pid) - spent
        print(f"\nat the prompt the exe spent {spent} clock ticks in 4 s", file=sys.stderr)
        # A wait that never sleeps would spend the whole time.
        self.assertLessEqual(spent, 20, "the exe spent CPU at the prompt")
        self.assertIsNone(self.game.process.poll())

    def test_alt_enter_fills_the_screen_and_comes_back(self):
        self.start()
        self.wait_for_view(lambda p: p.at(320, 10) == SKY, "the picture")
        windowed = self.geometry()
        self.focus()
        self.session.xdotool("key", "alt+Return")
        wait_for(lambda: self.geometry() == (0, 0, SCREEN_W, SCREEN_H), 20, "the window to fill the screen")
        scale = min(SCREEN_W // PIC_W, SCREEN_H // PIC_H)
        place = ((SCREEN_W - PIC_W * scale) // 2, (SCREEN_H - PIC_H * scale) // 2, scale)
        picture = self.wait_for_view(lambda p: p.place() == place and p.at(320, 10) == SKY,
                                     f"the picture in the full screen at {place}")
        self.assertEqual(picture.scaling_errors(), 0)
        self.session.xdotool("key", "alt+Return")
        wait_for(lambda: self.geometry()[2:] == windowed[2:], 20, "the window's own size again")
        # Any key would start the flight: the prompt still there shows the toggle never reached the game.
        picture = self.wait_for_view(lambda p: p.at(320, 10) == SKY, "the picture in the window again")
        self.assertTrue(picture.shows_prompt())
        self.assertEqual(self.game.process.poll(), None)

    def test_a_resized_window_keeps_a_whole_scale_centred_in_black(self):
        self.start()
        self.wait_for_view(lambda p: p.at(320, 10) == SKY, "the picture")
        self.session.xdotool("windowsize", str(self.window), "1100", "1000")
        wait_for(lambda: self.geometry()[2:] == (1100, 1000), 20, "the new size")
        x, y, _, _ = self.geometry()
        place = (x + (1100 - PIC_W) // 2, y + (1000 - PIC_H) // 2, 1)
        picture = self.wait_for_view(lambda p: p.place() == place and p.at(320, 10) == SKY,
                                     f"the picture at scale 1 centred at {place[:2]}")
        self.assertEqual(picture.scaling_errors(), 0)

    def test_a_close_request_ends_with_zero(self):
        self.start()
        self.wait_for_view(lambda p: p.at(320, 10) == SKY, "the picture")
        subprocess.run([self.session.send_close, "Ufo"], env=self.session.env, check=True, timeout=30)
        self.assertEqual(self.game.wait_exit(), 0)

    def test_a_missing_palette_gives_the_runtime_error_and_its_number(self):
        self.game = Game(self.session, remove=("Ufo.pal",))
        self.assertEqual(self.game.wait_exit(), 2)
        self.assertEqual(self.game.stdout(), b"Runtime error 002 at 0100:002B.\r\n")
        # Started in the exe's own folder there is nowhere else to look: the folder is named.
        folder = "Z:" + self.game.folder.replace("/", "\\")
        self.assertIn(f"ufo: Ufo.pal: cannot open: no such file in the current directory {folder} (error 2)",
                      self.game.stderr())


class KeyHeld:
    """A key held down, its repeats sent as the keyboard sends them (every 50 ms here) until it is
    released."""

    def __init__(self, session, key):
        self.session = session
        self.key = key
        self.count = 0
        self.released = threading.Event()
        self.session.xdotool("keydown", key)
        self.thread = threading.Thread(target=self.repeat, daemon=True)
        self.thread.start()

    def repeat(self):
        while not self.released.wait(0.05):
            self.session.xdotool("keydown", self.key, check=False)
            self.count += 1

    def repeats(self, count):
        """Waits until count more repeats went out."""
        wanted = self.count + count
        wait_for(lambda: self.count >= wanted, 30, f"{count} repeats of {self.key}")

    def release(self):
        self.released.set()
        self.thread.join(timeout=30)
        self.session.xdotool("keyup", self.key)


class ErrorBoxTest(unittest.TestCase):
    """Started as from Explorer, with no console, an error shows in a message box that the keys
    the player was pressing in flight do not close: it stays until a key pressed for it."""

    setUp, tearDown, start, focus, wait_for_view = (
        WindowTest.setUp, WindowTest.tearDown, WindowTest.start, WindowTest.focus, WindowTest.wait_for_view)
    FLAMES = [f"fire{d}{n}.bmp" for d in ("dn", "lt", "rt") for n in (1, 2)]

    def boxes(self):
        return [w for w in self.session.game_windows() if w != self.window]

    def test_keys_held_when_a_picture_goes_missing_in_flight_leave_the_box_open(self):
        # Held through the box's opening, and let go before it opens.
        for held_until_box in (True, False):
            with self.subTest(held_until_box=held_until_box):
                try:
                    self.error_in_flight_with_space_held(held_until_box)
                finally:
                    self.tearDown()
                    self.game = None

    def error_in_flight_with_space_held(self, held_until_box):
        self.start(lambda: Game(self.session, streams=False))
        self.wait_for_view(lambda p: p.shows_prompt(), "the start prompt")
        self.focus()
        self.session.xdotool("key", "space")
        self.wait_for_view(lambda p: p.unknown == 0 and not p.shows_prompt(), "the flight")
        # The frame reloads its flames from their files: their loss ends the flight. Space is held
        # down meanwhile, repeating as a keyboard repeats a held key.
        held = KeyHeld(self.session, "space")
        try:
            for name in self.FLAMES:
                os.remove(os.path.join(self.game.folder, name))
            if held_until_box:
                wait_for(lambda: self.boxes() or self.game.process.poll() is not None, 60, "the error box")
                # A few repeats more into the open box.
                held.repeats(10)
        finally:
            held.release()
        boxes = wait_for(lambda: self.boxes() or self.game.process.poll() is not None, 60, "the error box")
        self.assertIsNot(boxes, True, f"the game ended with {self.game.process.returncode} and no box")
        # What the held key sent, its repeats and its release, reaches the box in this time or not
        # at all: the box must be there after it.
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline and self.game.process.poll() is None and self.boxes() == boxes:
            time.sleep(0.1)
        self.assertEqual(self.boxes(), boxes, "the box closed by itself")
        self.assertIsNone(self.game.process.poll(), "the box closed by itself")
        self.session.xdotool("windowfocus", "--sync", str(boxes[0]), check=False)
        # Released, the key that was held is the box's again: pressed anew it answers the box.
        self.session.xdotool("key", "space")
        self.assertEqual(self.game.wait_exit(), 2)


class Replays(WindowCase):
    """Recorded games in the exe: the shelf, recorded on Linux, replays to the pictures and exit
    codes it replays to headless; a game recorded under Wine replays to one picture in the exe and
    headless on Linux."""

    def replay_to_the_end(self, recording):
        self.game = Game(self.session, arguments=["--replay", os.path.basename(recording)], extra=[recording])
        window = wait_for(lambda: self.session.xvfb.visible_windows("^Ufo - visszaj"), 60, "the replay's window")[0]
        self.window = window
        # A short game on a busy machine may be over by the time its window is seen.
        self.assertIn(self.session.xdotool("getwindowname", str(window)).strip(), (REPLAY_TITLE, REPLAY_OVER_TITLE))
        # At the game's own pace: the longest game on the shelf is about ten seconds.
        wait_for(lambda: self.session.xvfb.visible_windows("^Ufo - visszaj.*s v"), 120, "the replay's end")
        self.assertEqual(self.session.xdotool("getwindowname", str(window)).strip(), REPLAY_OVER_TITLE)
        # The title may change before the last picture is presented: it is taken once two looks agree.
        looks = []

        def settled(picture):
            looks.append(picture.idx)
            return picture.unknown == 0 and len(looks) > 1 and looks[-1] == looks[-2]

        return self.wait_for_view(settled, "the last picture")

    def end_with(self, key, code):
        self.focus()
        self.session.xdotool("key", key)
        self.assertEqual(self.game.wait_exit(), code, self.game.stderr())
        self.game = None
        wait_for(lambda: not self.session.xvfb.visible_windows("^Ufo"), 30, "the window to go")

    def check_shelf(self, part, parts):
        for entry in shelf(SOURCE)[part::parts]:
            with self.subTest(entry.name):
                try:
                    picture = self.replay_to_the_end(entry.path)
                    self.assertEqual(picture_hash(picture.idx), entry.hash, f"{entry.name}: {entry.story}")
                    self.end_with("Escape", entry.exit_code)
                finally:
                    # A game that failed is still open: it goes before the next one starts.
                    self.tearDown()


class Recorded(Replays):
    def test_a_game_recorded_here_replays_to_one_picture_everywhere(self):
        self.start(lambda: Game(self.session, arguments=["--record", "played.ufo"]))
        self.wait_for_view(lambda p: p.at(320, 10) == SKY, "the prompt")
        self.focus()
        self.session.xdotool("key", "--delay", "30", "space", "Up", "Right", "Up", "Up", "Left", "H", "Escape")
        self.assertEqual(self.game.wait_exit(), 0, self.game.stderr())
        folder = self.game.folder
        self.game = None
        self.assertIn("played.ufo", os.listdir(folder))
        self.assertEqual([n for n in os.listdir(folder) if n.startswith("played")], ["played.ufo"],
                         "a temporary file stayed")
        recording = os.path.join(folder, "played.ufo")
        wait_for(lambda: not self.session.game_windows(), 30, "the window to go")
        picture = self.replay_to_the_end(recording)
        self.end_with("Return", 0)
        # The Linux build's headless replay when it is there (the whole test run builds it first),
        # else this build's own.
        linux = os.path.join(SOURCE, "build", "tests", "replay_hash")
        command = [linux] if os.access(linux, os.X_OK) else ["wine", os.path.join(os.path.dirname(ARGS.dist), "tests",
                                                                                  "replay_hash.exe")]
        result = subprocess.run([*command, recording], env=self.session.env, capture_output=True, text=True,
                                timeout=120, check=True)
        code, expected, _ = result.stdout.split()
        self.assertEqual(int(code), 0)
        self.assertEqual(picture_hash(picture.idx), int(expected, 16), f"the exe's replay differs from {command[0]}'s")


# Half the shelf each, so that ctest -j replays them side by side, each in its own prefix.
class ShelfFirst(Replays):
    def test_replays_as_it_does_headless(self):
        self.check_shelf(0, 2)


class ShelfLast(Replays):
    def test_replays_as_it_does_headless(self):
        self.check_shelf(1, 2)


SHELF_PARTS = (ShelfFirst, ShelfLast)


USAGE = "Usage: ufo [--help | --version | --record FILE | --replay FILE]\n       ufo --day [YYYY-MM-DD] [--record FILE]\n"


class DayTest(WindowCase):
    """ufo.exe --day draws the heights the headless game draws on that day (the table in
    tests/support/days.txt), and says the day in its title."""

    def test_a_day_draws_the_landscape_every_backend_draws(self):
        table = dict(landscape.days())
        # A few of the table's days, each start under Wine being slow: an epoch's neighbour, the
        # day the other backends check, a leap day.
        for date in ("2000-01-02", "2027-01-04", "2028-02-29"):
            with self.subTest(date):
                try:
                    for _ in range(START_ATTEMPTS):
                        self.game = Game(self.session, arguments=["--day", date])
                        title = f"^Ufo - napi t.*j: {date}$"
                        found = wait_for(lambda: self.session.xvfb.visible_windows(title)
                                         or self.game.process.poll() is not None, 60, f"the window of {date}")
                        if found is not True:
                            break
                        if not refused_display(self.game.stderr().encode()):
                            self.fail(f"ended with {self.game.process.returncode}: {self.game.stderr()}")
                    else:
                        self.fail(f"no window after {START_ATTEMPTS} starts")
                    self.window = found[0]
                    self.assertEqual(self.session.xdotool("getwindowname", str(self.window)).strip(),
                                     f"Ufo - napi táj: {date}")
                    picture = self.wait_for_view(lambda p: p.unknown == 0 and p.shows_prompt(), "the prompt")
                    self.assertEqual(landscape.heights(picture), table[date])
                finally:
                    self.tearDown()


class ArgumentsTest(unittest.TestCase):
    """The exe answers --version and refuses other arguments at once, where whoever started it
    looks: a console it was typed at, or the files its output was sent to."""

    def cases(self):
        return ((["--version"], 0, f"ufo {ARGS.version}\n", ""),
                (["--fast"], 2, "", "ufo: unexpected argument '--fast'\n" + USAGE),
                (["--day", "2027-02-30"], 2, "", "ufo: there is no day 2027-02-30 in the calendar\n" + USAGE))

    def test_from_a_console(self):
        for arguments, exit_code, output, diagnostic in self.cases():
            with self.subTest(arguments=arguments):
                code, shown = run_in_terminal(["wine", "ufo.exe", *arguments], SESSION.dist, SESSION.env)
                self.assertEqual(code, exit_code, shown)
                self.assertEqual(shown, output + diagnostic)

    def test_with_the_streams_redirected(self):
        for arguments, exit_code, output, diagnostic in self.cases():
            with self.subTest(arguments=arguments):
                result = subprocess.run(["wine", "ufo.exe", *arguments], cwd=SESSION.dist, env=SESSION.env,
                                        capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
                self.assertEqual(result.returncode, exit_code, result.stderr)
                self.assertEqual(result.stdout, output.encode())
                self.assertEqual(result.stderr, diagnostic.encode())
        self.assertEqual(SESSION.game_windows(), [], "no window for an answer")

    def test_the_help_sends_the_player_to_the_zip_s_texts(self):
        result = subprocess.run(["wine", "ufo.exe", "--help"], cwd=SESSION.dist, env=SESSION.env,
                                capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        help_text = result.stdout.decode()
        self.assertTrue(help_text.startswith("Usage: ufo [--help | --version"), help_text)
        for name in ("README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "ufo.exe"):
            self.assertIn(name, help_text)
        # What only the Linux game has.
        for name in ("man 6", "manual page", "README.md", "docs/", "data folder"):
            self.assertNotIn(name, help_text)


class GameElsewhere(Game):
    """ufo.exe in a folder of its own, whose name the ANSI code page cannot hold, started from
    another folder (a shortcut's "Start in", a launcher's) holding the given files."""

    def __init__(self, session, start_files=(), remove=()):
        self.session = session
        self.streams = True
        root = tempfile.mkdtemp(prefix="elsewhere-", dir=session.scratch)
        self.folder = os.path.join(root, "Játékok", "Űrhajó ÜFÓ")
        shutil.copytree(session.dist, self.folder)
        for name in remove:
            os.remove(os.path.join(self.folder, name))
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

    setUp, tearDown, start, focus, wait_for_view = (
        WindowTest.setUp, WindowTest.tearDown, WindowTest.start, WindowTest.focus, WindowTest.wait_for_view)

    def test_started_from_another_folder_it_plays_with_the_files_beside_it(self):
        self.start(lambda: GameElsewhere(self.session))
        self.wait_for_view(lambda p: p.at(320, 10) == SKY and p.at(600, 479) == GROUND and p.shows_prompt(),
                           "the landscape and the prompt drawn from the files beside the exe")
        self.focus()
        self.session.xdotool("key", "space")
        self.wait_for_view(lambda p: p.unknown == 0 and not p.shows_prompt(), "the flight")
        self.session.xdotool("key", "Escape")
        self.assertEqual(self.game.wait_exit(), 0)
        self.assertEqual(self.game.stdout(), b"")

    def test_a_file_missing_beside_the_exe_is_named_with_both_folders(self):
        self.game = GameElsewhere(self.session, remove=("ufo.bmp",))
        self.assertEqual(self.game.wait_exit(), 2)
        self.assertRegex(self.game.stdout(), rb"^Runtime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")

        def windows_path(path):
            return "Z:" + path.replace("/", "\\")

        self.assertIn(f"ufo: ufo.bmp: cannot open: no such file in the folder of ufo.exe "
                      f"{windows_path(self.game.folder)}, read as the current directory "
                      f"{windows_path(self.game.start_folder)} holds no Ufo.pal", self.game.stderr())

    def test_a_palette_in_the_current_folder_is_the_one_read(self):
        # Too short to be read whole, under a name of other letter case: its error shows it was the one.
        self.game = GameElsewhere(self.session, start_files=[("UFO.PAL", bytes(100))])
        self.assertEqual(self.game.wait_exit(), 100)
        self.assertRegex(self.game.stdout(), rb"^Runtime error 100 at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n$")


class XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short), ("width", ctypes.c_ushort),
                ("height", ctypes.c_ushort), ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


def pointer_shown(display):
    """Whether the pointer shows anything where it is: some pixel of its image is not see-through."""
    xlib = ctypes.CDLL("libX11.so.6")
    xfixes = ctypes.CDLL("libXfixes.so.3")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xfixes.XFixesGetCursorImage.restype = ctypes.POINTER(XFixesCursorImage)
    xfixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
    connection = xlib.XOpenDisplay(display.encode())
    if not connection:
        raise AssertionError(f"cannot open {display}")
    try:
        image = xfixes.XFixesGetCursorImage(connection)
        if not image:
            raise AssertionError("no cursor image")
        try:
            cursor = image.contents
            return any(cursor.pixels[i] >> 24 for i in range(cursor.width * cursor.height))
        finally:
            xlib.XFree(image)
    finally:
        xlib.XCloseDisplay(connection)


class PointerTest(unittest.TestCase):
    """The pointer is hidden over the full screen and shows again over the window."""

    setUp, tearDown, start, focus, wait_for_view, geometry = (
        WindowTest.setUp, WindowTest.tearDown, WindowTest.start, WindowTest.focus, WindowTest.wait_for_view,
        WindowTest.geometry)

    def test_hidden_in_the_full_screen_shown_in_the_window(self):
        self.start()
        self.wait_for_view(lambda p: p.at(320, 10) == SKY, "the picture")
        x, y, w, h = self.geometry()
        self.session.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
        display = self.session.env["DISPLAY"]
        wait_for(lambda: pointer_shown(display), 20, "the pointer over the window")
        self.focus()
        self.session.xdotool("key", "alt+Return")
        wait_for(lambda: self.geometry() == (0, 0, SCREEN_W, SCREEN_H), 20, "the window to fill the screen")
        wait_for(lambda: not pointer_shown(display), 20, "the pointer to go in the full screen")
        self.session.xdotool("key", "alt+Return")
        wait_for(lambda: self.geometry() != (0, 0, SCREEN_W, SCREEN_H), 20, "the window again")
        x, y, w, h = self.geometry()
        self.session.xdotool("mousemove", str(x + w // 2 + 1), str(y + h // 2 + 1))
        wait_for(lambda: pointer_shown(display), 20, "the pointer back over the window")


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
    parser.add_argument("--version", default=None, help="what the build says the game's version is")
    parser.add_argument("--bench", type=int, default=0)
    parser.add_argument("--bench-exe")
    parser.add_argument("--linux-bench")
    parser.add_argument("--linux-dist")
    parser.add_argument("--shelf-apart", action="store_true",
                        help="run every test but the shelf's halves, which have runs of their own")
    ARGS, rest = parser.parse_known_args()
    SESSION = Session(os.path.abspath(ARGS.dist), ARGS.send_close)
    try:
        if ARGS.bench:
            run_bench(SESSION, ARGS.bench, ARGS.bench_exe, ARGS.linux_bench, ARGS.linux_dist)
            return 0
        everything = None
        if ARGS.shelf_apart:
            everything = [name for name, value in globals().items()
                          if isinstance(value, type) and issubclass(value, unittest.TestCase)
                          and value not in SHELF_PARTS and unittest.defaultTestLoader.getTestCaseNames(value)]
        program = unittest.main(argv=[sys.argv[0], *rest], defaultTest=everything, exit=False, verbosity=2)
        return 0 if program.result.wasSuccessful() else 1
    finally:
        SESSION.close()


if __name__ == "__main__":
    sys.exit(main())
