"""What a hostile display does to the window: a server that accepts the connection and never
answers, signals while the window starts, floods of keys, storms of resizes and exposures, the
window destroyed by another client, a pipe nobody reads, an address-space limit and a
descriptor limit. The game neither hangs nor crashes, ends with the code it owes, and says why.

What is timed (how soon Esc acts behind a flood, the frame rate through a storm) is printed, not
asserted: a machine with every core busy schedules the game, its server and this driver late, so
a test asks only that the thing happens, within a deadline far beyond any slow machine."""

import os
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import ufo_window
from ufo_window import GameProcess, WindowTest, copy_dist, main, sanitized, wait_for

NO_GRAPHICS = b"BGI Error: Graphics not initialized (use InitGraph)\r\n"
ANSWER_LIMIT = 5.0  # seconds the game gives a display to answer


def helper(name):
    """One of the small X clients built beside the storm maker."""
    return os.path.join(os.path.dirname(ufo_window.PATHS.resize_storm), name)


class SilentDisplay:
    """A display that accepts connections and never answers, on TCP port 6000 + its number."""

    def __init__(self):
        self.listener = socket.socket()
        for number in range(100, 1000):
            try:
                self.listener.bind(("127.0.0.1", 6000 + number))
                break
            except OSError:
                continue
        self.listener.listen(16)
        self.name = f"127.0.0.1:{number}"
        self.accepted = []
        self.thread = threading.Thread(target=self.accept, daemon=True)
        self.thread.start()

    def accept(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            self.accepted.append(connection)

    def close(self):
        self.listener.close()
        for connection in self.accepted:
            connection.close()


def game_env(display=None, **extra):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")}
    if display is not None:
        env["DISPLAY"] = display
    env.update(extra)
    return env


class StartUp(WindowTest):
    def silent_display(self):
        display = SilentDisplay()
        self.addCleanup(display.close)
        return display

    def test_a_display_that_never_answers_ends_with_its_line_and_1_within_the_limit(self):
        display = self.silent_display()
        started = time.monotonic()
        result = subprocess.run([ufo_window.PATHS.game], cwd=ufo_window.PATHS.dist, env=game_env(display.name),
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        took = time.monotonic() - started
        print(f"\na silent display gave up after {took:.2f} s", file=sys.stderr)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout, NO_GRAPHICS)
        self.assertIn(f"the display {display.name} did not answer".encode(), result.stderr)
        self.assertGreater(len(display.accepted), 0, "the game never connected")
        self.assertTrue(ANSWER_LIMIT - 0.5 < took < 2 * ANSWER_LIMIT, f"{took:.2f} s")

    def test_signals_end_the_game_at_once_also_while_the_display_starts(self):
        """Each signal ends the game as it ends any program: killed by it, which a shell reports
        as 128 + its number."""
        display = self.silent_display()
        for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            for phase in ("start", "flight"):
                with self.subTest(signal=number.name, phase=phase):
                    if phase == "start":
                        before = len(display.accepted)
                        game = GameProcess([ufo_window.PATHS.game], ufo_window.PATHS.dist, game_env(display.name))
                        self.addCleanup(game.stop)
                        wait_for(lambda: len(display.accepted) > before, 10, what="the game's connection")
                    else:
                        game, _ = self.launch()
                        self.session.start_flight(game)
                    game.proc.send_signal(number)
                    code = game.proc.wait(timeout=10)
                    self.assertEqual(code, -number, game.stderr())

    def test_a_failed_display_says_what_failed(self):
        free = next(n for n in range(900, 1000) if not os.path.exists(f"/tmp/.X11-unix/X{n}")
                    and not os.path.exists(f"/tmp/.X{n}-lock"))
        cases = {
            "none named": (game_env(), [], b"no display named"),
            "refused": (game_env(f":{free}"), [], b"refused the connection"),
            "not valid": (game_env("not a display"), [], b"is not valid"),
            "out of descriptors": (self.session.env, ["prlimit", "--nofile=5"], b"out of file descriptors"),
        }
        for case, (env, wrapper, words) in cases.items():
            with self.subTest(case=case):
                for _ in range(ufo_window.START_ATTEMPTS):
                    result = subprocess.run([*wrapper, ufo_window.PATHS.game], cwd=ufo_window.PATHS.dist, env=env,
                                            stdin=subprocess.DEVNULL, capture_output=True, timeout=30)
                    # A loaded server may refuse the real display now and then; the others cannot.
                    if case != "out of descriptors" or b"refused" not in result.stderr:
                        break
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stdout, NO_GRAPHICS)
                self.assertRegex(result.stderr, rb"\Aufo: no window can be opened: .*" + words)

    def test_a_pipe_nobody_reads_keeps_the_exit_code(self):
        with tempfile.TemporaryDirectory() as scratch:
            folder = copy_dist(scratch)
            os.remove(os.path.join(folder, "Ufo.pal"))
            game = os.path.join(folder, "ufo")
            for case, command, both, code in (("missing palette", [game], False, 2),
                                              ("missing palette, both streams", [game], True, 2),
                                              ("--help", [game, "--help"], False, 0),
                                              ("bad argument, both streams", [game, "-x"], True, 2)):
                with self.subTest(case=case):
                    read_end, write_end = os.pipe()
                    os.close(read_end)
                    try:
                        # Python restores SIGPIPE's default in its children, as a shell has it.
                        result = subprocess.run(command, cwd=folder, env=self.session.env, stdin=subprocess.DEVNULL,
                                                stdout=write_end, stderr=write_end if both else subprocess.PIPE,
                                                timeout=30)
                    finally:
                        os.close(write_end)
                    self.assertEqual(result.returncode, code, result.stderr)

    def test_under_an_address_space_limit_the_software_renderer_draws(self):
        for attempt in range(ufo_window.START_ATTEMPTS):
            game = GameProcess(["prlimit", "--as=268435456", ufo_window.PATHS.game], ufo_window.PATHS.dist,
                               self.session.env)
            self.session.games.append(game)
            try:
                picture = self.session.wait_window(game)
                break
            except AssertionError:
                if b"AddressSanitizer" in game.stderr():
                    self.skipTest("the address sanitizer cannot start under an address-space limit")
                if game.alive() or attempt == ufo_window.START_ATTEMPTS - 1 or \
                        not ufo_window.refused_display(game.stderr()):
                    raise
        self.assertEqual(picture.unknown, 0)
        self.session.start_flight(game)
        self.session.key("Escape")
        self.assertEqual(game.proc.wait(timeout=10), 0, game.stderr())


class Floods(WindowTest):
    @staticmethod
    def frames_between(frames, start, end):
        """The frames the game logged between two moments and the time they span."""
        inside = [(f, t) for f, t in frames.marks() if start <= t <= end]
        if len(inside) < 2:
            return 0, 0
        (f0, t0), (f1, t1) = inside[0], inside[-1]
        return f1 - f0, t1 - t0

    def escape_after(self, game, *flood):
        """Sends Esc right behind a flood of keys; gives the game's exit code (None while it runs
        on after 30 s) and how long after the flood's end it ended."""
        subprocess.run([helper("key_flood"), str(game.window), *flood, "Escape"], env=game.session.env,
                       check=True, timeout=120)
        sent = time.monotonic()
        while game.alive() and time.monotonic() < sent + 30:
            time.sleep(0.002)
        return game.proc.poll(), time.monotonic() - sent

    def test_a_flood_of_keys_is_taken_at_once_and_leaves_memory_flat(self):
        """A hundred thousand presses of a key the game passes over: its type-ahead stays empty,
        as it did on the original machine, so an Esc behind the flood is the next key it reads."""
        frames = self.frame_log()
        game, _ = self.launch(start=frames.setting())
        self.session.start_flight(game)
        count = "100000"
        # The first flood lets the queues grow to their working size.
        subprocess.run([helper("key_flood"), str(game.window), count, "Shift_L"], env=self.session.env,
                       check=True, timeout=120)
        frames.wait_frames(20, 60, what="the game to take the first flood")
        before = game.rss_kb()
        subprocess.run([helper("key_flood"), str(game.window), count, "Shift_L"], env=self.session.env,
                       check=True, timeout=120)
        after = game.rss_kb()
        code, late = self.escape_after(game, count, "Shift_L")
        print(f"\nmemory {before} -> {after} kB over a flood of {count} keys; Esc acted {late * 1000:.0f} ms "
              f"after the next one", file=sys.stderr)
        # A type-ahead that kept the flood would be full, and drop the Esc behind it.
        self.assertEqual(code, 0, f"Esc behind the flood did not end the game: {game.stderr()!r}")
        # The fault grew it by 40 to 100 MB a flood; the buffers of the library may still grow a little.
        self.assertLess(after - before, 8192, f"memory grew from {before} to {after} kB")

    storms = None  # (kind, frames run during the storms, exit code after Esc) of each storm, measured once

    def storm_figures(self):
        if Floods.storms is not None:
            return Floods.storms
        figures = []
        for kind, count in (("resize", "100000"), ("expose", "400000")):
            frames = self.frame_log()
            # A screen a column narrower than the 2x window: the window opens at 1x, whose presents
            # cost the least, so that the figures are the storm's, not the size's.
            session = self.new_session(screen=(1279, 1024))
            game, _ = self.launch(session=session, start={"UFO_E2E_START": "0 60 1 -1.2", **frames.setting()})
            session.start_flight(game)
            begun = time.monotonic()
            # Storms one after the other for a second at least: a server that nobody listens to
            # carries them out quicker than the frame rate can be measured.
            rounds = 0
            while rounds == 0 or time.monotonic() < begun + 1:
                subprocess.run([ufo_window.PATHS.resize_storm, str(game.window), count, str(rounds + 1), kind],
                               env=session.env, check=True, timeout=300)
                rounds += 1
            ended = time.monotonic()
            run, span = self.frames_between(frames, begun + 0.1, ended)
            rate = f"{run / span:.1f} frames a second over {span:.2f} s" if span else "no frames logged"
            code, late = self.escape_after(game, "0", "a")
            print(f"\n{rounds} x {count} {kind}s in {ended - begun:.2f} s: {rate}; "
                  f"Esc acted {late * 1000:.0f} ms after", file=sys.stderr)
            figures.append((kind, run, code))
        Floods.storms = figures
        return figures

    def test_escape_ends_the_game_after_storms_of_its_window(self):
        for kind, _, code in self.storm_figures():
            with self.subTest(storm=kind):
                self.assertEqual(code, 0, f"Esc after the {kind} storm did not end the game")

    def test_the_flight_goes_on_through_storms_of_its_window(self):
        figures = self.storm_figures()
        # The sanitizers' debug build reads a storm several times slower, and on two cores it
        # may draw no frame at all while one rages.
        if sanitized():
            self.skipTest("the sanitizers' build may draw no frame while a storm rages")
        for kind, run, _ in figures:
            with self.subTest(storm=kind):
                self.assertGreater(run, 0, f"no frame ran during the {kind} storm")


class DestroyedWindow(WindowTest):
    def test_destroying_the_window_ends_every_phase_like_the_close_button(self):
        def prompt():
            return self.launch()[0]

        def flight():
            game, _ = self.launch()
            self.session.start_flight(game)
            return game

        def kept_picture():
            game, _ = self.landed_game()
            self.session.key("b")  # the game is over; its picture stays until Esc or Enter
            wait_for(lambda: self.session.windows_named("^Ufo - lesz"), 5, what="the landed title")
            return game

        for phase in (prompt, flight, kept_picture):
            with self.subTest(phase=phase.__name__):
                game = phase()
                window = self.session.windows_named("^Ufo")[0]
                self.session.xdotool("windowclose", str(window))
                self.assert_ends_with(game, 0)
                self.assertNotIn(b"X Error", game.stderr())
                self.assertEqual(game.stdout(), b"")


if __name__ == "__main__":
    main()
