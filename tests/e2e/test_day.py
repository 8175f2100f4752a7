"""A day's landscape in the real window: `ufo --day DATE` draws the heights the headless game draws
for that date (the table in tests/support/days.txt), says the day in its title, draws it again on
a second start, and a date that does not exist is refused before any window opens."""

import datetime
import subprocess

import ufo_window
from ufo_window import WindowTest, main, showing_prompt, wait_for
from support import landscape
from support.xserver import GameProcess, START_ATTEMPTS, refused_display

DAY_TITLE = "Ufo - napi táj: {}"


class DayGame(ufo_window.Game):
    """The shipped game started with --day."""

    def __init__(self, session, date):
        """date: None for --day alone."""
        self.session = session
        GameProcess.__init__(self, [ufo_window.PATHS.game, "--day", *([date] if date else [])], ufo_window.PATHS.dist,
                             session.env)
        self.window = None


class Days(WindowTest):
    def open_day(self, date):
        """Starts the day's game and gives its picture once the prompt shows."""
        session = self.session
        title = DAY_TITLE.format(date)
        for attempt in range(1, START_ATTEMPTS + 1):
            for earlier in session.games:
                earlier.stop()
            game = DayGame(session, date)
            session.games.append(game)
            seen = []

            def shown():
                if not game.alive():
                    raise AssertionError(f"the game ended with {game.proc.returncode}: {game.stderr()!r}")
                windows = session.visible_windows(f"^{title}$")
                if len(windows) != 1:
                    seen.append(f"{len(windows)} windows titled {title}")
                    return None
                game.window = windows[0]
                return showing_prompt(session.picture(game), seen)

            try:
                return game, wait_for(shown, 15, what=f"the window titled {title} and its prompt", seen=seen)
            except AssertionError:
                if game.alive() or attempt == START_ATTEMPTS or not refused_display(game.stderr()):
                    raise

    def close(self, game, date):
        self.assertEqual(self.session.close_button(DAY_TITLE.format(date)), 0)
        self.assert_ends_with(game, 0)

    def test_each_day_draws_the_headless_games_heights_and_again_on_a_second_start(self):
        for date, expected in landscape.days():
            with self.subTest(date):
                game, picture = self.open_day(date)
                self.assertEqual(picture.unknown, 0)
                self.assertEqual(landscape.heights(picture), expected)
                self.close(game, date)
        date, expected = landscape.days()[3]
        game, picture = self.open_day(date)
        self.assertEqual(landscape.heights(picture), expected, f"{date} opened on another landscape the second time")
        self.close(game, date)

    def test_day_alone_is_todays_landscape_on_the_players_clock(self):
        # Started just before midnight, the game may open on the next day: either is the clock's.
        before = datetime.date.today().isoformat()
        session = self.session
        for attempt in range(1, START_ATTEMPTS + 1):
            game = DayGame(session, None)
            session.games.append(game)
            try:
                titles = wait_for(lambda: game.alive() and session.visible_windows("^Ufo - napi t"), 15,
                                  what="the day's window")
                break
            except AssertionError:
                if game.alive() or attempt == START_ATTEMPTS or not refused_display(game.stderr()):
                    raise
        title = session.xdotool("getwindowname", str(titles[0])).strip()
        self.assertIn(title, {DAY_TITLE.format(day) for day in (before, datetime.date.today().isoformat())})
        game.window = titles[0]
        self.close(game, title[len(DAY_TITLE.format("")):])

    def test_a_date_that_does_not_exist_is_refused_with_2_naming_it(self):
        for date in ("2027-02-30", "1999-12-31"):
            with self.subTest(date):
                result = subprocess.run([ufo_window.PATHS.game, "--day", date], capture_output=True, timeout=30,
                                        cwd=ufo_window.PATHS.dist, env={**self.session.env})
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                lines = result.stderr.decode().splitlines()
                self.assertIn(date, lines[0])
                self.assertTrue(lines[1].startswith("Usage: ufo "), lines)


if __name__ == "__main__":
    main()
