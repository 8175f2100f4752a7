"""The window at start-up shows the landscape, the gauge, the prompt and the craft in the palette's
colours; the program ends cleanly on Esc and on the close button, and reports a missing palette file
the way the game always did (a missing display: test_ending.Console)."""

import os
import tempfile

from ufo_window import (CRAFT_START, GAME_TITLE, GAUGE, GROUND, PAD_RIMS, PIC_H, PIC_W, PROMPT, PROMPT_AT, SKY,
                        SLOPE_RIMS, WHITE, WindowTest, copy_dist, main, pad_heights, pad_tops, wait_for)


class StartScreen(WindowTest):
    def test_landscape_gauge_prompt_and_craft_show_in_the_palettes_colours(self):
        game, picture = self.launch()
        # A 1280 x 1024 desktop fits the 2x picture, centred.
        self.assertEqual((picture.left, picture.top, picture.scale), (0, 32, 2))
        self.assertEqual(picture.unknown, 0, "pixels whose colour is not one of the palette's")

        # What lies above the landscape: sky, the craft, the prompt.
        craft = {(CRAFT_START[0] + c, CRAFT_START[1] + r): v for c, r, v in self.files.craft.opaque()}
        prompt, _ = self.files.font.text_pixels(PROMPT, *PROMPT_AT)

        def above_ground(x, y):
            return craft.get((x, y), WHITE if (x, y) in prompt else SKY)

        def in_gauge(x, y):
            return GAUGE[0] <= x <= GAUGE[2] and GAUGE[1] <= y <= GAUGE[3]

        tops = pad_tops(picture)
        for pad, rows in enumerate(tops):
            with self.subTest(pad=pad):
                self.assertEqual(len(rows), 1, f"columns of the pad start at rows {sorted(rows)}")
                top = min(rows)
                self.assertTrue(379 <= top <= 458, f"pad top at row {top}")
                for x in range(80 * pad, 80 * pad + 40):
                    column = picture.column(x)
                    wrong = [(y, column[y]) for y in range(PIC_H) if not in_gauge(x, y) and column[y] !=
                             (above_ground(x, y) if y < top else
                              PAD_RIMS[y - top] if y < top + 3 else GROUND)]
                    self.assertEqual(wrong, [], f"column {x}: (row, colour) that differ")

        heights = [478 - min(rows) for rows in tops]
        for slope in range(8):
            with self.subTest(slope=slope):
                if slope < 7:
                    ends = (478 - heights[slope], 478 - heights[slope + 1])
                    low, high = min(ends), max(ends)
                    # A climbing slope's top line is drawn in the pads' rim colour, any other in its own.
                    top_colours = {112} if heights[slope + 1] > heights[slope] else {118}
                else:
                    # The last slope leads to a ninth height that no pad shows.
                    low, high, top_colours = 379, 458, {112, 118}
                for x in range(80 * slope + 40, 80 * slope + 80):
                    column = picture.column(x)
                    y = next(y for y in range(PIC_H) if column[y] != above_ground(x, y))
                    self.assertTrue(low <= y <= high, f"column {x}: ground starts at row {y}, not in {low}..{high}")
                    self.assertIn(column[y], top_colours, f"column {x}: top rim colour")
                    bottom = GAUGE[1] if x <= GAUGE[2] else PIC_H
                    self.assertLessEqual(set(column[y:bottom]), set(SLOPE_RIMS) | {GROUND}, f"column {x}")
                    self.assertEqual(column[bottom - 1], GROUND)

        # The gauge: white text on the ground colour, nothing else in its box.
        lit, _ = self.files.font.text_pixels("Üzemanyag : 200 l.", GAUGE[0], GAUGE[1])
        wrong = [(x, y) for y in range(GAUGE[1], GAUGE[3] + 1) for x in range(GAUGE[0], GAUGE[2] + 1)
                 if picture.at(x, y) != (WHITE if (x, y) in lit else GROUND)]
        self.assertEqual(wrong, [], "gauge pixels that differ")
        self.assertEqual(picture.fuel(), 200)
        self.assertEqual(picture.find_sprite(self.files.craft), [CRAFT_START])

        self.assertEqual(self.session.close_button(), 0)
        self.assert_ends_with(game, 0)

    def test_opens_at_the_largest_whole_scale_that_fits_the_desktop(self):
        # Without a window manager the window has no frame: 1280 x 960 fits 2x exactly.
        for width, height, scale in ((1280, 960, 2), (1279, 1024, 1), (1280, 959, 1), (2560, 1600, 3)):
            with self.subTest(screen=(width, height)):
                session = self.new_session(screen=(width, height))
                game, picture = self.launch(session=session)
                self.assertEqual((picture.left, picture.top, picture.scale),
                                 ((width - PIC_W * scale) // 2, (height - PIC_H * scale) // 2, scale))
                self.assertEqual(picture.scaling_errors(), 0)
                self.assertEqual(picture.unknown, 0)
                self.assertEqual(len(pad_heights(picture)), 8)
                self.assertEqual(session.close_button(), 0)
                self.assert_ends_with(game, 0)

    def test_every_run_draws_a_new_landscape(self):
        seen = []
        for _ in range(2):
            game, picture = self.launch()
            seen.append(pad_heights(picture))
            self.assertEqual(self.session.close_button(), 0)
            self.assert_ends_with(game, 0)
        self.assertNotEqual(seen[0], seen[1], "two runs drew the same heights")


class Endings(WindowTest):
    def test_escape_in_flight_ends_with_0_and_no_output(self):
        game, _ = self.launch()
        self.session.start_flight(game)
        self.session.key("Escape")
        self.assert_ends_with(game, 0)
        self.assertEqual(game.stdout(), b"")

    def test_close_button_ends_with_0_and_removes_the_window(self):
        game, _ = self.launch()
        self.assertEqual(self.session.close_button(), 0, "the window does not take WM_DELETE_WINDOW")
        self.assert_ends_with(game, 0)
        self.assertEqual(game.stdout(), b"")
        wait_for(lambda: not self.session.windows_named(GAME_TITLE), 5, what="the window to go")

    def test_a_lost_display_ends_the_game_instead_of_hanging(self):
        game, _ = self.launch()
        self.session.start_flight(game)
        self.session.server.kill()
        self.session.server.wait(timeout=10)
        # The display's library reports the lost connection and ends the program with 1.
        self.assertEqual(game.wait_exit(10), 1, game.stderr().decode(errors="replace"))

    def test_missing_palette_gives_runtime_error_2(self):
        with tempfile.TemporaryDirectory() as scratch:
            folder = copy_dist(scratch)
            os.remove(os.path.join(folder, "Ufo.pal"))
            game = self.session.start_game(folder)
            self.assert_ends_with(game, 2)
            self.assertRegex(game.stdout().decode("ascii"), r"\ARuntime error 002 at [0-9A-F]{4}:[0-9A-F]{4}\.\r\n\Z")
            self.assertIn("Ufo.pal", game.stderr().decode(errors="replace"))


class ClosedStreams(WindowTest):
    """Started with standard streams closed, the game must not write into whatever takes their
    numbers (the display connection) and hang there: every ending keeps its code."""

    CASES = {"1>&-": (1,), "2>&-": (2,), "1>&- 2>&-": (1, 2), "0<&- 1>&- 2>&-": (0, 1, 2)}

    def test_a_missing_palette_still_ends_with_its_code(self):
        with tempfile.TemporaryDirectory() as scratch:
            folder = copy_dist(scratch)
            os.remove(os.path.join(folder, "Ufo.pal"))
            for shell, closed in self.CASES.items():
                with self.subTest(streams=shell):
                    game = self.session.start_game(folder, closed)
                    self.assert_ends_with(game, 2)

    def test_escape_still_ends_with_0(self):
        for shell, closed in self.CASES.items():
            with self.subTest(streams=shell):
                game, _ = self.launch(closed=closed)
                self.session.start_flight(game)
                self.session.key("Escape")
                self.assert_ends_with(game, 0)


if __name__ == "__main__":
    main()
