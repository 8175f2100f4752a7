"""The window under the window managers of real desktops and under a Wayland compositor: full
screen in and out leaves the window where it was and as big, also after a maximise and after the
manager's own full screen; the window opens as large as it fits with its frame beside a panel; a
minimised window stands still; the prompt's wait sleeps on Wayland; the game writes no file; a
video driver that shows no window is refused; and a failed display is explained whole.

Each manager is started once for its class, on a display of its own."""

import glob
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest

import ufo_window
from ufo_window import PIC_H, PIC_W, GameProcess, Picture, Session, WindowTest, main, wait_for
from support.screen import window_shot
from support.xserver import START_ATTEMPTS, ServerStartError

# How long a still game is watched: a frame a second, or a wake every few, shows in it.
STILL_SPAN = 12
NO_GRAPHICS = b"BGI Error: Graphics not initialized (use InitGraph)\r\n"
SCREEN = (1920, 1080)
NO_DECORATIONS = b"ufo: the window has no title bar or frame: no decoration plugin for Wayland windows was found\n"


def helper(name):
    """One of the small X clients built beside the storm maker."""
    return os.path.join(os.path.dirname(ufo_window.PATHS.resize_storm), name)


def cpu_ticks(pid):
    """The process's user and system time so far, in clock ticks."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def wakeups(pid):
    """How often the game's main thread has gone to sleep and woken so far."""
    with open(f"/proc/{pid}/task/{pid}/status") as status:
        return int(re.search(r"voluntary_ctxt_switches:\s+(\d+)", status.read()).group(1))


def assert_sleeps_at_the_prompt(test, game, where):
    """Watches the game at its prompt for 4 s: it wakes a few times a second and spends next to no
    CPU time."""
    before, spent = wakeups(game.proc.pid), cpu_ticks(game.proc.pid)
    time.sleep(4)
    rate = (wakeups(game.proc.pid) - before) / 4
    spent = cpu_ticks(game.proc.pid) - spent
    print(f"\nat the prompt {where} the game woke {rate:.1f} times a second and spent {spent} clock ticks in 4 s",
          file=sys.stderr)
    # Four looks a second for a picture that fell due; a poll would make hundreds, and a wait
    # that never sleeps would switch never but spend the whole time.
    test.assertLess(rate, 40)
    test.assertLessEqual(spent, 8, "the game spent CPU at the prompt")
    test.assertTrue(game.alive())


def fresh_home(test):
    """An empty home and XDG folders, removed after the test."""
    scratch = tempfile.TemporaryDirectory()
    test.addCleanup(scratch.cleanup)
    folders = {name: os.path.join(scratch.name, name.lower()) for name in
               ("HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")}
    for folder in folders.values():
        os.mkdir(folder)
    return folders


def written(folders):
    return sorted(os.path.relpath(os.path.join(top, name), folder)
                  for folder in folders.values() for top, dirs, files in os.walk(folder) for name in dirs + files)


class ManagedDesktop(WindowTest):
    """A desktop run by a real window manager, started once for the class."""

    MANAGER = ()
    SCREEN = SCREEN

    @classmethod
    def prepare(cls, home):
        """Settings the manager finds in its home as it starts."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.home = tempfile.TemporaryDirectory()
        cls.prepare(cls.home.name)
        cls.desktop = cls.start_desktop(cls.SCREEN)

    @classmethod
    def start_desktop(cls, screen):
        """A display of the screen's size with the manager running on it."""
        for attempt in range(1, START_ATTEMPTS + 1):
            desktop = Session.started(cls.files, screen=screen)
            # The manager keeps its settings in a home of its own.
            desktop.env.update(HOME=cls.home.name, XDG_CONFIG_HOME=os.path.join(cls.home.name, ".config"))
            manager = desktop.start_helper(*cls.MANAGER)
            try:
                wait_for(lambda: manager.poll() is not None or cls.root_property("_NET_SUPPORTING_WM_CHECK", desktop),
                         20, what=f"{cls.MANAGER[-1]} to manage the screen")
                if manager.poll() is None:
                    return desktop
            except AssertionError:
                pass
            desktop.close()
            # A loaded server now and then refuses a client; that is no fault of the game.
            if attempt == START_ATTEMPTS:
                raise ServerStartError(f"{cls.MANAGER} did not start")

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        cls.home.cleanup()

    @classmethod
    def root_property(cls, name, desktop=None):
        text = (desktop or cls.desktop).run("xprop", "-root", name, check=False).stdout.decode()
        return None if "not found" in text or "=" not in text and "#" not in text else text

    def window_state(self, window):
        return self.desktop.run("xprop", "-id", str(window), "_NET_WM_STATE").stdout.decode()

    def opened(self, panel_rows, desktop=None, screen=SCREEN, whole_picture=False):
        """Starts a game below a work area of the panel's rows and gives, once it has settled, the
        window's size, its frame's outer edges (left, top, right, bottom) and the frame's rows.
        whole_picture: the prompt must show whole, centred in the window, too (nothing covers it)."""
        desktop = desktop or self.desktop
        wait_for(lambda: (self.root_property("_NET_WORKAREA", desktop) or "").split("=")[-1].split(",")[1:4:2] ==
                 [f" {panel_rows}", f" {screen[1] - panel_rows}"], 10, what=f"a work area below {panel_rows} rows")
        game = desktop.start_game()
        self.addCleanup(game.stop)
        game.window = wait_for(lambda: (lambda w: w and (desktop.geometry(w[0]) or [0] * 5)[4] and w[0])(
            desktop.windows_named("^Ufo$")), 15, what="the game's window")
        extents = wait_for(lambda: (lambda text: "=" in text and text)(desktop.run(
            "xprop", "-id", str(game.window), "_NET_FRAME_EXTENTS", check=False).stdout.decode()), 10,
            what="the window's frame")
        left, right, top, bottom = (int(v) for v in extents.split("=")[1].split(","))
        # A window placed again once its frame is told changes once, before its first picture:
        # the place looked at once a picture shows is the one that stays.
        seen = []

        def settled():
            first = desktop.geometry(game.window)[:4]
            picture = desktop.picture(game)
            shown = picture and (picture.place() if picture.shows_prompt() else ("no prompt", picture.place()))
            wanted = desktop.centred_place(game) if whole_picture else shown
            seen.append(f"window {first}, prompt at {shown}, centred at {wanted}")
            return picture and first == desktop.geometry(game.window)[:4] and shown == wanted and first

        x, y, width, height = wait_for(settled, 10, what="the window to settle", seen=seen)
        self.assertEqual(desktop.close_button(), 0)
        self.assert_ends_with(game, 0)
        return (width, height), (x - left, y - top, x + width + right, y + height + bottom), top + bottom

    def place(self, game):
        geometry = self.desktop.geometry(game.window)
        return geometry and geometry[:4]

    def wait_place(self, game, place, what):
        seen = []

        def there():
            seen.append(self.place(game))
            return seen[-1] == place

        wait_for(there, 10, what=what, seen=seen)

    def wmctrl(self, game, *args):
        self.desktop.run("wmctrl", "-i", "-r", str(game.window), *args)

    def craft_seen(self, game):
        """Where the craft shows; None while the window is not back on the screen whole."""
        try:
            picture = self.desktop.picture(game)
        except AssertionError:
            return None
        return picture and picture.find_sprite(self.files.craft) or None

    def launch_here(self, start=None):
        game, picture = self.launch(session=self.desktop, start=start)
        self.addCleanup(game.stop)
        # A manager hands the keyboard to a new window a while after showing it, or not at all when
        # it thinks the window steals the focus (a player would click it): a key sent before then is
        # lost. The window is activated as a click would, again while the keyboard is elsewhere.
        asked = []

        def has_keyboard():
            if self.focused() == game.window:
                return True
            if not asked or time.monotonic() - asked[-1] > 1:
                asked.append(time.monotonic())
                self.desktop.run("wmctrl", "-i", "-a", str(game.window), check=False)
            return False
        wait_for(has_keyboard, 20, what="the game's window to have the keyboard")
        return game, picture

    def focused(self):
        answer = self.desktop.run("xdotool", "getwindowfocus", check=False)
        text = answer.stdout.decode().strip()
        return int(text) if answer.returncode == 0 and text.isdigit() else None

    def close(self, game):
        self.assertEqual(self.desktop.close_button(), 0)
        self.assert_ends_with(game, 0)

    def test_full_screen_and_back_leaves_the_window_where_it_was_and_as_big(self):
        game, _ = self.launch_here()
        windowed = self.place(game)
        full = (0, 0) + SCREEN
        for trip in range(1, 6):
            self.desktop.key("alt+Return")
            self.wait_place(game, full, f"full screen, trip {trip}")
            self.desktop.key("alt+Return")
            self.wait_place(game, windowed, f"the window back where it was after trip {trip}")

        # Maximised, it comes back maximised.
        self.wmctrl(game, "-b", "add,maximized_vert,maximized_horz")
        wait_for(lambda: "MAXIMIZED_VERT" in self.window_state(game.window), 10, what="the window maximised")
        wait_for(lambda: self.place(game) not in (windowed, None), 10, what="the maximised window's size")
        maximised = wait_for(lambda: (lambda a, b: a if a == b else None)(self.place(game), self.place(game)), 10,
                             what="the maximised window to settle")
        for trip in range(1, 3):
            self.desktop.key("alt+Return")
            self.wait_place(game, full, f"full screen from the maximised window, trip {trip}")
            self.desktop.key("alt+Return")
            self.wait_place(game, maximised, f"the window maximised again after trip {trip}")
        self.assertIn("MAXIMIZED_VERT", self.window_state(game.window))
        self.wmctrl(game, "-b", "remove,maximized_vert,maximized_horz")
        self.wait_place(game, windowed, "the window back from the maximise")

        # Put in full screen by the manager, the first Alt+Enter takes it out.
        self.wmctrl(game, "-b", "add,fullscreen")
        self.wait_place(game, full, "the manager's full screen")
        self.desktop.key("alt+Return")
        self.wait_place(game, windowed, "the window out of the manager's full screen")
        self.desktop.key("alt+Return")
        self.wait_place(game, full, "full screen again")
        self.desktop.key("alt+Return")
        self.wait_place(game, windowed, "the window back once more")
        # The picture too: the prompt, whole, centred in the window at the scale that fits.
        picture = wait_for(lambda: (lambda p: p if p and p.shows_prompt() and
                                    p.place() == self.desktop.centred_place(game) else None)(self.desktop.picture(game)),
                           10, what="the prompt in the window")
        self.assertEqual(picture.scaling_errors(), 0)
        self.close(game)

    def test_opens_as_large_as_fits_with_its_frame_beside_a_panel(self):
        screen = self.SCREEN
        panel = self.desktop.start_helper(helper("panel"), "40", stdout=subprocess.PIPE)
        self.assertEqual(panel.stdout.readline(), b"ready\n")

        def assert_centred(outer, rows):
            # Left and right, above and below, within the rounding of a halving.
            across, down = (outer[0], screen[0] - outer[2]), (outer[1] - rows, screen[1] - outer[3])
            self.assertLessEqual(abs(across[0] - across[1]), 1, f"the frame {outer} is off centre across the screen")
            self.assertLessEqual(abs(down[0] - down[1]), 1, f"the frame {outer} is off centre below {rows} rows")

        size, outer, frame_rows = self.opened(40, screen=screen)
        self.assertEqual(size, (2 * PIC_W, 2 * PIC_H), "a 2x window fits below a panel of 40 rows")
        self.assertTrue(outer[1] >= 40 and outer[3] <= screen[1], f"the frame {outer} reaches out of the work area")
        assert_centred(outer, 40)
        self.desktop.helpers.remove(panel)
        panel.kill()
        panel.wait(timeout=10)

        # Exactly as high as the 2x window with its frame, and a row less.
        for rows, scale in ((screen[1] - 2 * PIC_H - frame_rows, 2), (screen[1] - 2 * PIC_H - frame_rows + 1, 1)):
            with self.subTest(panel=rows):
                panel = self.desktop.start_helper(helper("panel"), str(rows), stdout=subprocess.PIPE)
                self.assertEqual(panel.stdout.readline(), b"ready\n")
                size, outer, _ = self.opened(rows, screen=screen)
                self.assertEqual(size, (scale * PIC_W, scale * PIC_H))
                self.assertTrue(outer[1] >= rows and outer[3] <= screen[1],
                                f"the frame {outer} reaches out of the work area below {rows} rows")
                assert_centred(outer, rows)
                self.desktop.helpers.remove(panel)
                panel.kill()
                panel.wait(timeout=10)

    def test_at_the_prompt_the_game_sleeps(self):
        game, _ = self.launch_here()
        assert_sleeps_at_the_prompt(self, game, f"under {type(self).__name__}")
        self.close(game)

    def test_minimised_in_flight_the_game_stands_still_and_goes_on_from_there(self):
        # Thrown upwards from the middle of the sky, the craft flies on without a key.
        log = self.frame_log()
        game, _ = self.launch_here(start={"UFO_E2E_START": "300 300 0 -3", **log.setting()})
        self.desktop.start_flight(game)
        before = self.desktop.picture(game).find_sprite(self.files.craft)
        self.assertEqual(len(before), 1, "the craft in flight")
        self.desktop.xdotool("windowminimize", str(game.window))
        wait_for(lambda: not self.desktop.geometry(game.window)[4], 5, what="the window to be minimised")
        # The game sees the minimise at its next pause: once its frame count stands for half a
        # second, every frame still running would be a fault.
        counts = []

        def stopped():
            counts.append((log.count(), time.monotonic()))
            if counts[-1][0] != counts[0][0]:
                del counts[:-1]
            return counts[-1][1] - counts[0][1] > 0.5
        wait_for(stopped, 10, what="the frames to stop")
        frames, spent, woken = log.count(), cpu_ticks(game.proc.pid), wakeups(game.proc.pid)
        # Long enough for a game that ran a frame a second to show ten, a line of the log.
        time.sleep(STILL_SPAN)
        frames = log.count() - frames
        spent = cpu_ticks(game.proc.pid) - spent
        woken = wakeups(game.proc.pid) - woken
        print(f"\nminimised for {STILL_SPAN} s the game ran {frames} frames, spent {spent} clock ticks and woke "
              f"{woken} times", file=sys.stderr)
        self.assertEqual(frames, 0, "frames ran while minimised")
        self.assertLessEqual(spent, 4, "the game spent CPU while minimised")
        # It looks again once a second for a gamepad's events, which do not wake the wait.
        self.assertLessEqual(woken, 3 * STILL_SPAN, "the game kept waking while minimised")
        self.desktop.xdotool("windowmap", str(game.window))
        wait_for(lambda: self.desktop.geometry(game.window)[4], 5, what="the window shown again")
        # Between the look before and the minimise some frames may run (more on a loaded machine),
        # never the rest of the flight.
        after = wait_for(lambda: self.craft_seen(game), 10, what="the craft, still in flight")
        # And the flight goes on.
        wait_for(lambda: self.craft_seen(game) not in (None, after), 10, what="the craft to move on")
        self.desktop.key("Escape")
        self.assert_ends_with(game, 0)


class Openbox(ManagedDesktop):
    MANAGER = ("openbox",)


class Xfwm4(ManagedDesktop):
    # Its settings come over a session bus of its own.
    MANAGER = ("dbus-run-session", "--", "xfwm4", "--compositor=off")


class Fluxbox(ManagedDesktop):
    """A manager that tells a window's frame only once the window is shown, never for the hidden
    window the game asks about first."""

    MANAGER = ("fluxbox",)

    @classmethod
    def prepare(cls, home):
        # Without its own toolbar: the panel alone takes rows off the screen.
        os.mkdir(os.path.join(home, ".fluxbox"))
        with open(os.path.join(home, ".fluxbox", "init"), "w") as init:
            init.write("session.screen0.toolbar.visible: false\n")

    def test_a_frame_told_once_shown_keeps_the_window_below_a_tall_panel(self):
        # 970 rows are left: enough for the 2x window, not for it with its title bar.
        panel = self.desktop.start_helper(helper("panel"), "110", stdout=subprocess.PIPE)
        self.addCleanup(panel.kill)
        self.assertEqual(panel.stdout.readline(), b"ready\n")
        size, outer, _ = self.opened(110, whole_picture=True)
        self.assertEqual(size, (PIC_W, PIC_H), "the 2x window with its frame is higher than the work area")
        self.assertTrue(outer[1] >= 110 and outer[3] <= SCREEN[1], f"the frame {outer} reaches out of the work area")

    def test_a_frame_told_once_shown_keeps_the_window_on_a_1280_by_1024_screen(self):
        # The 2x window is as wide as the screen: its frame's borders would not fit.
        desktop = self.start_desktop((1280, 1024))
        self.addCleanup(desktop.close)
        size, outer, _ = self.opened(0, desktop, (1280, 1024), whole_picture=True)
        self.assertEqual(size, (PIC_W, PIC_H), "the 2x window with its frame is wider than the screen")
        self.assertTrue(outer[0] >= 0 and outer[2] <= 1280 and outer[1] >= 0 and outer[3] <= 1024,
                        f"the frame {outer} reaches off the screen")


class Files(WindowTest):
    def test_a_game_writes_no_file(self):
        folders = fresh_home(self)
        self.session.env.update(folders)
        with tempfile.TemporaryDirectory() as scratch:
            folder = ufo_window.copy_dist(scratch)
            contents = sorted(os.listdir(folder))
            game, _ = self.launch(folder=folder)
            self.session.start_flight(game)
            self.session.key("alt+Return")
            self.session.key("Escape")
            self.assert_ends_with(game, 0)
            self.assertEqual(written(folders), [])
            self.assertEqual(sorted(os.listdir(folder)), contents)

    def test_the_landed_title_is_latin_1_in_the_older_property(self):
        game, _ = self.landed_game()
        # A key other than Esc or Enter ends the game and keeps its picture, under this title.
        self.session.key("space")
        title = "Ufo - leszálltál (kilépés: Esc vagy Enter)"
        seen = []

        def named():
            # Read as bytes: older tools take this property as Latin-1.
            text = self.session.run("xprop", "-id", str(game.window), "-f", "WM_NAME", "8x", "WM_NAME").stdout.decode()
            seen.append((text.split("=", 1)[0].strip(),
                         bytes(int(v, 16) for v in re.findall(r"0x([0-9a-f]+)", text.split("=", 1)[-1]))))
            return seen[-1][1] != b"Ufo"

        wait_for(named, 5, what="the landed title", seen=seen)
        self.assertEqual(seen[-1], ("WM_NAME(STRING)", title.encode("latin-1")))
        self.session.key("Escape")
        self.assert_ends_with(game, 0)


def game_env(**settings):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    env.update(settings)
    return env


class Refusals(unittest.TestCase):
    def run_game(self, env):
        return subprocess.run([ufo_window.PATHS.game], cwd=ufo_window.PATHS.dist, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)

    def test_a_driver_that_shows_no_window_is_refused_unless_a_test_asks_for_it(self):
        for driver in ("dummy", "offscreen"):
            with self.subTest(driver=driver):
                result = self.run_game(game_env(SDL_VIDEODRIVER=driver))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, NO_GRAPHICS)
                self.assertEqual(result.stderr,
                                 f'ufo: no window can be opened: the video driver "{driver}" shows no window\n'.encode())
                game = GameProcess([ufo_window.PATHS.game], ufo_window.PATHS.dist,
                                   game_env(SDL_VIDEODRIVER=driver, UFO_TEST_INVISIBLE_WINDOW="1"))
                self.addCleanup(game.stop)
                # Asked for by a test, the game runs on, waiting at its prompt.
                time.sleep(1)
                self.assertTrue(game.alive(), game.stderr())

    def test_a_failed_display_names_the_display_system_and_what_was_missing(self):
        with tempfile.TemporaryDirectory() as runtime:
            long_name = "/tmp/" + "x" * 600 + ":0"
            cases = {
                "nothing named": (game_env(), "no display named (neither DISPLAY nor WAYLAND_DISPLAY is set)"),
                "X asked, none named": (game_env(SDL_VIDEODRIVER="x11"), "no display named (DISPLAY is not set)"),
                "Wayland, no runtime folder": (
                    {k: v for k, v in game_env(SDL_VIDEODRIVER="wayland").items() if k != "XDG_RUNTIME_DIR"},
                    "the Wayland display wayland-0 cannot be found: XDG_RUNTIME_DIR is not set"),
                "Wayland, not there": (
                    game_env(SDL_VIDEODRIVER="wayland", XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wl-none"),
                    f"the Wayland display wl-none is not there (no {runtime}/wl-none)"),
                "a long name": (game_env(DISPLAY=long_name), f'the display name "{long_name}" is not valid'),
            }
            for case, (env, why) in cases.items():
                with self.subTest(case=case):
                    result = self.run_game(env)
                    self.assertEqual(result.returncode, 1, result.stderr)
                    self.assertEqual(result.stdout, NO_GRAPHICS)
                    self.assertEqual(result.stderr, f"ufo: no window can be opened: {why}\n".encode())


class WestonDesktop(WindowTest):
    """A Wayland compositor in a window of its own on a virtual X server, with a seat: SDL's
    Wayland window needs a keyboard and a pointer to be there."""

    SOCKET = "wayland-ufo"
    OUTPUT = (1280, 1100)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.runtime = tempfile.TemporaryDirectory()
        os.chmod(cls.runtime.name, 0o700)
        for attempt in range(1, START_ATTEMPTS + 1):
            cls.desktop = Session.started(cls.files, screen=(cls.OUTPUT[0] + 100, cls.OUTPUT[1] + 100))
            cls.desktop.env.update(XDG_RUNTIME_DIR=cls.runtime.name, HOME=cls.runtime.name)
            compositor = cls.desktop.start_helper(
                "weston", "--backend=x11-backend.so", f"--socket={cls.SOCKET}", f"--width={cls.OUTPUT[0]}",
                f"--height={cls.OUTPUT[1]}", "--idle-time=0")
            try:
                cls.output = wait_for(lambda: compositor.poll() is not None or
                                      (os.path.exists(os.path.join(cls.runtime.name, cls.SOCKET)) and
                                                         cls.output_window()), 20, what="the compositor")
                if compositor.poll() is None:
                    return
            except AssertionError:
                pass
            cls.desktop.close()
            if attempt == START_ATTEMPTS:
                raise ServerStartError("the compositor did not start")

    @classmethod
    def tearDownClass(cls):
        cls.desktop.close()
        cls.runtime.cleanup()

    @classmethod
    def output_window(cls):
        """The compositor's window on the X server, which shows its output."""
        tree = cls.desktop.run("xwininfo", "-root", "-tree", check=False).stdout.decode()
        match = re.search(r"(0x[0-9a-f]+) \"Weston Compositor", tree)
        return match and int(match.group(1), 16)

    def start(self, wrapper=(), **settings):
        env = {k: v for k, v in self.desktop.env.items() if k != "DISPLAY"}
        env.update(WAYLAND_DISPLAY=self.SOCKET, SDL_VIDEODRIVER="wayland", **settings)
        game = GameProcess([*wrapper, ufo_window.PATHS.game], ufo_window.PATHS.dist, env)
        self.addCleanup(game.stop)
        seen = []

        def shown():
            self.assertTrue(game.alive(), f"the game ended with {game.proc.returncode}: {game.stderr()!r}")
            return self.find_prompt(window_shot(self.desktop, self.output), seen)

        wait_for(shown, 20, what="the prompt on the compositor's output", seen=seen)
        return game

    def stop(self, game):
        """Ends the game and waits until its window is gone from the output, so that the next
        game's prompt is its own."""
        game.proc.kill()
        game.proc.wait(timeout=10)
        wait_for(lambda: not self.find_prompt(window_shot(self.desktop, self.output), []), 10,
                 what="the window to go from the output")

    def find_prompt(self, shot, seen):
        # The compositor places the window where it likes: the picture's corner is the first pixel
        # of the sky's colour.
        sky = self.files.palette.colours[ufo_window.SKY]
        for y in range(0, shot.height, 4):
            row = shot.rows[y]
            if sky in row:
                x = list(row).index(sky)
                top = y
                while top > 0 and shot.rows[top - 1][x] == sky:
                    top -= 1
                for scale in (2, 1):
                    try:
                        picture = Picture(self.files, shot, x, top, scale)
                    except ValueError:
                        continue
                    if picture.shows_prompt():
                        return picture
                seen.append(f"sky at ({x}, {top}), no prompt")
                return None
        seen.append("no sky on the output")
        return None


class Weston(WestonDesktop):
    def test_at_the_prompt_the_game_sleeps_as_on_x(self):
        game = self.start()
        assert_sleeps_at_the_prompt(self, game, "on Wayland")
        self.stop(game)

    def test_a_window_without_decorations_says_so_once(self):
        plugins = glob.glob("/usr/lib/*/libdecor/plugins-1")[0]
        hide = ("unshare", "--mount", "sh", "-c", f'mount -t tmpfs none "{plugins}" && exec "$0"')
        for hidden in (False, True):
            with self.subTest(plugin_hidden=hidden):
                game = self.start(wrapper=hide if hidden else ())
                self.stop(game)
                self.assertEqual(game.stderr(), NO_DECORATIONS if hidden else b"")

    def test_a_game_writes_no_file(self):
        folders = fresh_home(self)
        game = self.start(**folders)
        self.stop(game)
        self.assertEqual(written(folders), [])


class WestonShortOutput(WestonDesktop):
    """An output 15 rows higher than the 2x window: too low for it with the title bar the
    decoration plugin draws above it."""

    OUTPUT = (1600, 975)
    TITLE_ROWS = 24

    def test_opens_as_large_as_fits_with_its_title_bar(self):
        game = self.start()
        seen = []
        picture = wait_for(lambda: self.find_prompt(window_shot(self.desktop, self.output), seen), 10,
                           what="the prompt", seen=seen)
        shot = window_shot(self.desktop, self.output)
        left, top, scale = picture.place()
        self.assertEqual(scale, 1, "the 2x window with its title bar is higher than the output")
        # The title bar above the picture is on the output, and so is the picture's last row, the
        # fuel line.
        self.assertGreaterEqual(top - shot.y, self.TITLE_ROWS)
        self.assertLessEqual(top - shot.y + PIC_H, self.OUTPUT[1])
        self.assertTrue(picture.shows_prompt())
        self.stop(game)


if __name__ == "__main__":
    main()
