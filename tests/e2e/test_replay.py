"""Recorded games in the real window: the shelf replays to the pictures and exit codes it replays
to headless, and a game recorded in the window replays to the same last picture in the window and
headless."""

import os
import subprocess
import tempfile

import ufo_window
from ufo_window import WindowTest, main, wait_for
from support.replays import REPLAY_OVER_TITLE, REPLAY_TITLE, picture_hash, shelf
from support.xserver import GameProcess, START_ATTEMPTS, refused_display

# A replay runs at the game's own pace: the longest on the shelf is about ten seconds.
REPLAY_SECONDS = 90


def headless(recording):
    """(exit code, picture hash, frames) of the recording replayed headless."""
    result = subprocess.run([ufo_window.PATHS.replay_hash, recording], capture_output=True, timeout=60, check=True)
    code, picture, frames = result.stdout.split()
    return int(code), int(picture, 16), int(frames)


class ArgumentsGame(ufo_window.Game):
    """The shipped game started with arguments."""

    def __init__(self, session, arguments):
        self.session = session
        GameProcess.__init__(self, [ufo_window.PATHS.game, *arguments], ufo_window.PATHS.dist, session.env)
        self.window = None


class Replays(WindowTest):
    def start(self, session, *arguments):
        for attempt in range(1, START_ATTEMPTS + 1):
            for earlier in session.games:
                earlier.stop()
            game = ArgumentsGame(session, arguments)
            session.games.append(game)
            try:
                return game, self.wait_titled(session, game, "^Ufo", 15)
            except AssertionError:
                if game.alive() or attempt == START_ATTEMPTS or not refused_display(game.stderr()):
                    raise

    def wait_titled(self, session, game, pattern, timeout):
        def shown():
            if not game.alive():
                raise AssertionError(f"the game ended with {game.proc.returncode}: {game.stderr()!r}")
            windows = session.windows_named(pattern)
            geometry = windows and session.geometry(windows[0])
            return windows[0] if geometry and geometry[4] else None

        game.window = wait_for(shown, timeout, what=f"a window titled {pattern}")
        x, y, w, h, _ = session.geometry(game.window)
        session.xdotool("mousemove", str(x + w // 2), str(y + h // 2))
        return game.window

    def replay_to_the_end(self, session, recording):
        """Replays in the window until its last picture stays; gives the game and that picture."""
        game, window = self.start(session, "--replay", recording)
        # A short game on a busy machine may be over by the time its window is seen.
        self.assertIn(session.xdotool("getwindowname", str(window)).strip(), (REPLAY_TITLE, REPLAY_OVER_TITLE))
        self.wait_titled(session, game, "^Ufo - visszaj.*s v", REPLAY_SECONDS)
        self.assertEqual(session.xdotool("getwindowname", str(game.window)).strip(), REPLAY_OVER_TITLE)
        # The title may change before the last picture is presented (a 2x window takes the
        # sanitizers' build a while): the picture is taken once two looks agree.
        looks = []

        def settled():
            looks.append(session.picture(game))
            return len(looks) > 1 and looks[-1] and looks[-2] and looks[-1].idx == looks[-2].idx and looks[-1]

        picture = wait_for(settled, 10, what="the last picture")
        return game, picture

    def check_shelf(self, part, parts):
        session = self.session
        for entry in shelf(ufo_window.PATHS.source)[part::parts]:
            with self.subTest(entry.name):
                game, picture = self.replay_to_the_end(session, entry.path)
                self.assertEqual(picture.unknown, 0)
                self.assertEqual(picture_hash(picture.idx), entry.hash, f"{entry.name}: {entry.story}")
                session.key("Escape")
                self.assert_ends_with(game, entry.exit_code)


# A third of the shelf each, so that ctest -j replays them side by side.
class ShelfFirst(Replays):
    def test_replays_like_headless(self):
        self.check_shelf(0, 3)


class ShelfSecond(Replays):
    def test_replays_like_headless(self):
        self.check_shelf(1, 3)


class ShelfLast(Replays):
    def test_replays_like_headless(self):
        self.check_shelf(2, 3)


class Recorded(Replays):
    def test_a_game_recorded_in_the_window_replays_to_its_picture(self):
        session = self.session
        with tempfile.TemporaryDirectory() as scratch:
            recording = os.path.join(scratch, "played.ufo")
            game, _ = self.start(session, "--record", recording)
            wait_for(lambda: (p := session.picture(game)) and p.shows_prompt(), 10, what="the prompt")
            session.key("space")
            for key in ("Up", "Right", "Up", "Up", "Left", "H"):
                session.key(key)
            session.key("Escape")
            self.assert_ends_with(game, 0)
            self.assertEqual(os.listdir(scratch), ["played.ufo"], "a temporary file stayed")
            code, expected, frames = headless(recording)
            self.assertEqual(code, 0)
            self.assertGreater(frames, 0)
            game, picture = self.replay_to_the_end(session, recording)
            self.assertEqual(picture_hash(picture.idx), expected, "the window's replay differs from the headless one")
            session.key("Return")
            self.assert_ends_with(game, 0)

    def test_the_viewers_keys_do_nothing_and_esc_stops_the_replay(self):
        session = self.session
        entry = next(e for e in shelf(ufo_window.PATHS.source) if e.name == "landing_pad_3")
        game, _ = self.start(session, "--replay", entry.path)
        session.key("Up", "Up", "Left", "Return", "space")
        self.assertTrue(game.alive(), "a key other than Esc ended the replay")
        session.key("Escape")
        self.assert_ends_with(game, 0)

    def test_a_file_that_is_no_recording_is_refused(self):
        result = subprocess.run([ufo_window.PATHS.game, "--replay", os.path.join(ufo_window.PATHS.dist, "Ufo.pal")],
                                cwd=ufo_window.PATHS.dist, capture_output=True, timeout=30,
                                env={k: v for k, v in os.environ.items() if k != "DISPLAY"})
        self.assertEqual(result.returncode, 2)
        self.assertIn(b"not a recorded game", result.stderr)
        self.assertEqual(result.stdout, b"")


if __name__ == "__main__":
    main()
