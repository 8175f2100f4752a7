"""The last picture that stays after a landing, full screen without a window manager, the console
lines without a display, and the command line, with the real game."""

import os
import subprocess
import unittest

import ufo_window
from ufo_window import LANDED, LANDED_AT, PIC_H, PIC_W, WindowTest, main, stays, wait_for

LANDED_TITLE = "Ufo - leszálltál (kilépés: Esc vagy Enter)"


def run_game(*arguments, env=None):
    return subprocess.run([ufo_window.PATHS.game, *arguments], cwd=ufo_window.PATHS.dist, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=30)


class LastPicture(WindowTest):
    def end_the_game(self, session, game, key):
        """Presses the key that ends the game and waits for the title that says it has landed."""
        session.key(key)
        window = wait_for(lambda: session.windows_named("^Ufo - lesz"), 5, what="the landed title")[0]
        self.assertEqual(window, game.window)
        self.assertEqual(session.xdotool("getwindowname", str(window)).strip(), LANDED_TITLE)

    def assert_stays(self, session, game, picture, what):
        """The game still runs and its window still shows the picture of the landing."""
        # Watched long enough for a game that ends on the key to have gone.
        stays(game.alive, 0.5, what=f"the game after {what}")
        shown = session.picture_at(*picture.place())
        self.assertEqual(shown.read_text(*LANDED_AT, len(LANDED)), LANDED, f"after {what}")
        self.assert_same_picture(shown, picture, f"the last picture after {what}")

    def test_the_picture_stays_through_other_keys_until_the_close_button(self):
        session = self.session
        game, picture = self.landed_game(session)
        self.end_the_game(session, game, "Up")
        # Everything the game had to say is out before the player dismisses the picture.
        self.assertEqual(game.stdout(), b"")
        self.assert_stays(session, game, picture, "the key that ended the game")
        for key in ("Up", "Left", "b", "space", "H"):
            session.key(key)
        self.assert_stays(session, game, picture, "other keys")
        self.assertEqual(session.close_button(LANDED_TITLE), 0)
        self.assert_ends_with(game, 0)
        wait_for(lambda: not session.windows_named("^Ufo"), 5, what="the window to go")

    def test_enter_then_closes_it(self):
        session = self.session
        game, picture = self.landed_game(session)
        self.end_the_game(session, game, "b")
        self.assert_stays(session, game, picture, "the key that ended the game")
        session.key("Return")
        self.assert_ends_with(game, 0)

    def test_esc_as_the_key_that_ends_the_game_closes_at_once(self):
        session = self.session
        game, _ = self.landed_game(session)
        session.key("Escape")
        self.assert_ends_with(game, 0)


class FullScreenWithoutWindowManager(WindowTest):
    def test_alt_enter_shows_the_whole_picture_and_returns(self):
        game, opened = self.launch()
        # Made smaller than it opens (2x, as the full screen), so that the full screen shows.
        self.session.xdotool("windowsize", str(game.window), str(PIC_W), str(PIC_H))
        start = wait_for(lambda: (lambda p: p if p and p.place() == (opened.left, opened.top, 1) and p.idx == opened.idx
                                  else None)(self.session.picture(game)), 10, what="the picture at 1x")
        self.session.key("alt+Return")
        # The whole 1280 x 1024 screen fits the picture twice, with bars above and below.
        seen = []

        def whole():
            picture = self.session.picture(game)
            seen.append(picture and picture.place())
            # Until the game presents again, a resized window may show something else.
            return picture if picture and picture.place() == (0, 32, 2) and picture.idx == start.idx else None

        picture = wait_for(whole, 10, what="the whole picture, the same, over the screen", seen=seen)
        self.assertEqual(picture.scaling_errors(), 0)
        self.session.key("alt+Return")
        wait_for(lambda: (lambda p: p and p.place() == start.place() and p.idx == start.idx)(self.session.picture(game)),
                 10, what="the same picture back in the window in its place")
        self.session.start_flight(game)
        self.session.key("Escape")
        self.assert_ends_with(game, 0)


class Console(unittest.TestCase):
    def test_without_a_display_only_the_games_two_lines(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XDG_RUNTIME_DIR")}
        result = run_game(env=env)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, b"BGI Error: Graphics not initialized (use InitGraph)\r\n")
        self.assertEqual(result.stderr, b"ufo: no window can be opened: no display named (neither DISPLAY nor WAYLAND_DISPLAY is set)\n")

    def test_help_and_version_answer_and_other_arguments_are_refused(self):
        cases = [
            (["--help"], 0, b"Usage: ufo [--help | --version | --record FILE | --replay FILE]\n", b""),
            (["--version"], 0, f"ufo {ufo_window.PATHS.version}\n".encode(), b""),
            (["--fullscreen"], 2, b"", b"ufo: unexpected argument '--fullscreen'\nUsage: ufo [--help | --version | --record FILE | --replay FILE]\n"
             b"       ufo --day [YYYY-MM-DD] [--record FILE]\n"),
            (["--help", "x"], 2, b"", b"ufo: unexpected argument 'x'\nUsage: ufo [--help | --version | --record FILE | --replay FILE]\n"
             b"       ufo --day [YYYY-MM-DD] [--record FILE]\n"),
        ]
        # Without a display too: the answer needs no window.
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        for arguments, code, out_starts, err in cases:
            with self.subTest(arguments=arguments):
                result = run_game(*arguments, env=env)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertTrue(result.stdout.startswith(out_starts), result.stdout)
                if code != 0:
                    self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, err)


class QuietWindow(WindowTest):
    def test_a_game_in_a_window_writes_nothing(self):
        # Also where the libraries under SDL would find something to complain about.
        self.session.env.pop("XDG_RUNTIME_DIR", None)
        game, _ = self.launch()
        self.session.key("space")
        self.session.key("Escape")
        self.assert_ends_with(game, 0)
        self.assertEqual(game.stdout(), b"")
        self.assertEqual(game.stderr(), b"")


if __name__ == "__main__":
    main()
