"""What a desktop does to a window — resizing, full screen, covering, taking the focus away,
iconifying, closing — and a flood of keys: the game neither crashes nor hangs, keeps its picture
right, and ends with 0."""

import os
import subprocess
import sys
import time

import ufo_window
from ufo_window import GAME_TITLE, PIC_H, PIC_W, WindowTest, changes, main, stays, wait_for


class FaultTest(WindowTest):
    def wait_picture(self, session, left, top, scale, timeout=5, same_as=None):
        """Waits until the game's window shows only the picture, at this place and scale, and,
        with same_as, the same picture as that one: a part just uncovered or resized may show
        something else until the game presents again."""

        seen = []

        def shown():
            shot = session.shot()
            picture = shot and ufo_window.Picture.found(self.files, shot)
            found = picture.place() if picture else shot and (shot.x, shot.y, shot.bounds())
            seen.append(f"{'picture at' if picture else 'window at, non-black area'} {found}")
            if found != (left, top, scale):
                return None
            if same_as is not None and picture.idx != same_as.idx:
                differ = sum(1 for a, b in zip(picture.idx, same_as.idx) if a != b)
                seen.append(f"the picture at {found} with {differ} pixels unlike the one expected")
                return None
            return picture

        return wait_for(shown, timeout, what=f"the {'same ' if same_as else ''}picture at ({left}, {top}) "
                        f"scaled {scale}x", seen=seen)

    def assert_moving(self, session, game, count=3):
        """The game keeps presenting: each picture gives way to another."""
        picture = session.picture(game)
        self.assertIsNotNone(picture, "no picture in the window")
        for n in range(1, count):
            picture = self.next_picture(session, picture.place(), picture, what=f"picture {n} to change")
        return picture

    def wait_crash(self, session, game):
        place = session.centred_place(game)
        wait_for(lambda: not session.picture_at(*place).find_sprite(self.files.craft), 10, what="the crash")

    def assert_closes(self, game):
        self.assertTrue(game.alive())
        self.assertEqual(self.session.close_button(), 0)
        self.assert_ends_with(game, 0)
        wait_for(lambda: not self.session.windows_named(GAME_TITLE), 5, what="the window to go")

    def cover(self, session, geometry="400x200+440+272"):
        """Maps another client's window over the top 200 rows of the centred game picture."""
        helper = session.start_helper("xev", "-geometry", geometry, "-event", "structure")
        window = wait_for(lambda: session.windows_named("^Event Tester$"), 5, what="the covering window")[0]
        wait_for(lambda: (session.geometry(window) or [False] * 5)[4], 5, what="the covering window to show")
        return helper, window


class Desktop(FaultTest):
    def test_resizing_scales_by_the_largest_whole_factor_and_centres(self):
        session = self.new_session(screen=(1920, 1440))
        game, start = self.launch(session=session)
        self.assertEqual((start.left, start.top, start.scale), (0, 0, 3))
        session.xdotool("windowmove", str(game.window), "0", "0")
        sizes = ((1920, 1440, 3), (1919, 1440, 2), (1920, 1439, 2), (1000, 1440, 1), (1279, 960, 1),
                 (1280, 960, 2), (640, 480, 1))
        for width, height, scale in sizes:
            with self.subTest(size=(width, height)):
                session.xdotool("windowsize", str(game.window), str(width), str(height))
                picture = self.wait_picture(session, (width - PIC_W * scale) // 2, (height - PIC_H * scale) // 2,
                                            scale, same_as=start)
                self.assertEqual(picture.scaling_errors(), 0)

        # And while the craft flies.
        session.start_flight(game)
        session.xdotool("windowsize", str(game.window), "1920", "1440")
        self.wait_picture(session, 0, 0, 3)
        self.assert_moving(session, game)
        session.key("Escape")
        self.assert_ends_with(game, 0)

    def test_alt_enter_switches_to_full_screen_and_back(self):
        for managed in (True, False):
            with self.subTest(window_manager=managed):
                session = self.new_session(window_manager=managed)
                game, start = self.launch(session=session)
                # Made smaller than it opens (2x, as the full screen), so that the full screen shows.
                session.xdotool("windowsize", str(game.window), str(PIC_W), str(PIC_H))
                start = self.wait_picture(session, start.left, start.top, 1, same_as=start)
                for phase in ("prompt", "flight"):
                    before = session.picture_at(*start.place())
                    session.key("alt+Return")
                    if managed:
                        # The whole 1280 x 1024 screen fits 2x, with bars above and below.
                        if phase == "prompt":
                            picture = self.wait_picture(session, 0, 32, 2, same_as=start)
                            self.assertEqual(picture.scaling_errors(), 0)
                        else:
                            self.wait_picture(session, 0, 32, 2)
                            self.assert_moving(session, game)
                    elif phase == "prompt":
                        # Nobody resizes the window: it is enough that the game carries on.
                        stays(game.alive, 0.5, what="the game at the prompt after Alt+Enter")
                    else:
                        self.assert_moving(session, game)
                    session.key("alt+Return")
                    if phase == "prompt":
                        # Alt+Enter is not the key that starts the game.
                        self.wait_picture(session, *start.place(), same_as=start)
                        session.start_flight(game)
                    else:
                        back = self.wait_picture(session, *start.place())
                        self.assert_changed(back, before, "the flight stood still in full screen")
                self.assertEqual(session.close_button(), 0)
                self.assert_ends_with(game, 0)

    def test_a_covering_window_and_lost_focus_leave_the_game_running(self):
        session = self.new_session(window_manager=True)
        game, start = self.launch(session=session)

        # At the prompt: the covered part comes back when the other window goes.
        helper, _ = self.cover(session)
        self.assertTrue(game.alive())
        helper.kill()
        helper.wait(timeout=10)
        self.wait_picture(session, *start.place(), same_as=start)

        session.xdotool("windowfocus", str(game.window))  # the player clicks the game again
        session.start_flight(game)
        self.wait_crash(session, game)

        # Among the crash pieces: covered and without the focus, they keep moving.
        self.cover(session)
        self.assertNotEqual(session.xdotool("getwindowfocus").strip(), str(game.window))
        # Only the part below the covering window is compared.
        changes(lambda: session.picture_at(*start.place()).idx[200 * PIC_W:], 5,
                what="the covered pieces to move on")
        self.assertEqual(session.close_button(), 0)
        self.assert_ends_with(game, 0)

    def test_iconified_the_game_stands_still_and_comes_back_whole(self):
        session = self.new_session(window_manager=True)
        frames = self.frame_log()
        game, start = self.launch(session=session, start=frames.setting())

        def iconified_for(seconds, same_as=None):
            """Iconifies the window for that long; gives the picture shown again and how many
            frames the game logged meanwhile (it logs every tenth)."""
            session.xdotool("windowminimize", str(game.window))
            wait_for(lambda: not session.geometry(game.window)[4], 5, what="the window to be iconified")
            before = frames.count()
            # Nothing may happen meanwhile, so there is nothing to wait for but the time.
            time.sleep(seconds)
            ran = frames.count() - before
            self.assertTrue(game.alive())
            session.xdotool("windowmap", str(game.window))
            return self.wait_picture(session, *start.place(), same_as=same_as), ran

        # At the prompt no frame runs: the picture comes back as it was.
        iconified_for(0, same_as=start)
        session.start_flight(game)
        # Iconified in flight for longer than the fall takes (under 200 frames): no frame runs, and
        # it comes back still in flight.
        picture, ran = iconified_for(1.5)
        self.assertLessEqual(ran, 10, "frames ran while the window was iconified")
        self.assertEqual(len(picture.find_sprite(self.files.craft)), 1)
        self.assert_moving(session, game)
        session.key("Escape")
        self.assert_ends_with(game, 0)


class Storm(FaultTest):
    def test_a_storm_of_resizes_leaves_escape_prompt_and_memory_flat(self):
        """However many resizes arrive, each pause takes only the latest size: the picture follows
        the last one, memory stays flat, and an Esc typed in the middle of a storm ends the game
        at once, or, where the flooded server passes the key on late, as soon as it calms down
        (UFO_E2E_STORM sets how many resizes)."""
        count = int(os.environ.get("UFO_E2E_STORM", "100000"))
        game, _ = self.launch()
        self.session.start_flight(game)
        self.wait_crash(self.session, game)

        def storm():
            return subprocess.Popen([ufo_window.PATHS.resize_storm, str(game.window), str(count)],
                                    env=self.session.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, start_new_session=True)

        # The drawing buffers grow to the largest size the storm asks for; that is not what is measured.
        self.session.xdotool("windowmove", str(game.window), "0", "0")
        self.session.xdotool("windowsize", str(game.window), "1280", "1024")
        self.wait_picture(self.session, 0, 32, 2)
        before = game.rss_kb()
        first = storm()
        self.addCleanup(first.kill)
        _, errors = first.communicate(timeout=300)
        self.assertEqual(first.returncode, 0, errors)
        after = game.rss_kb()
        self.assertLess(after - before, 16384, f"memory grew from {before} to {after} kB over {count} resizes")
        # The latest size is the one shown.
        self.wait_picture(self.session, *self.session.centred_place(game))

        # Esc in the middle of another storm: the game reads it as soon as the server passes it on.
        # A server busy with a flood answers every client late, so the time counts from whichever
        # came last, the key or the storm's end.
        size = self.session.geometry(game.window)[2:4]
        second = storm()
        self.addCleanup(second.kill)
        wait_for(lambda: second.poll() is not None or self.session.geometry(game.window)[2:4] != size, 30,
                 what="the second storm to begin")
        self.session.key("Escape")
        sent = time.monotonic()
        calm = None  # when the storm's last request was carried out
        while game.alive() and time.monotonic() < sent + 60:
            if calm is None and second.poll() is not None:
                calm = time.monotonic()
            time.sleep(0.01)
        ended = time.monotonic()
        self.assert_ends_with(game, 0)
        second.communicate(timeout=300)
        late = ended - max(sent, calm or sent)
        print(f"\nmemory {before} -> {after} kB over {count} resizes; Esc answered in {ended - sent:.2f} s, "
              f"{'during the storm' if calm is None else f'{late:.2f} s after its end'}", file=sys.stderr)


class Endings(FaultTest):
    def test_the_close_button_ends_every_phase_with_0(self):
        """A close races the game's own waiting: repeated, as a loaded machine makes the race
        likelier (UFO_E2E_CLOSE_ROUNDS sets how often)."""

        def prompt(game):
            pass

        def flight(game):
            self.session.start_flight(game)

        def crash(game):
            self.session.start_flight(game)
            self.wait_crash(self.session, game)

        rounds = int(os.environ.get("UFO_E2E_CLOSE_ROUNDS", "3"))
        for round in range(rounds):
            for phase in (prompt, flight, crash):
                with self.subTest(round=round, phase=phase.__name__):
                    game, _ = self.launch()
                    try:
                        phase(game)
                        self.assert_closes(game)
                    finally:
                        game.stop()

    def test_a_flood_of_keys_neither_grows_memory_nor_disturbs_the_game(self):
        frames = self.frame_log()
        game, start = self.launch(start=frames.setting())
        # Keys the game reads and passes over: characters, extended keys, Enter.
        keys = ["a", "Down", "7", "F5", "Tab", "Home", "x", "Return", "Delete", "q"] * 40

        def flood():
            self.session.key(*keys, delay_ms=0)

        flood()  # the first key starts the game, the rest arrive in flight
        self.wait_crash(self.session, game)
        flood()  # lets the event queues grow to their working size
        frames.wait_frames(20, 30, what="the game to read the first floods")
        before = game.rss_kb()
        # A second listener on the game's window shows that the keys did reach it.
        listener = self.session.start_key_listener(game.window)
        for _ in range(3):
            flood()
        delivered = listener.wait_count(3 * len(keys), 30)
        # What the server passed on, the game has read a few frames later.
        frames.wait_frames(20, 30, what="the game to read the floods")
        after = game.rss_kb()
        self.assertLess(after - before, 512, f"memory grew from {before} to {after} kB over {delivered} keys")
        self.assert_moving(self.session, game)
        self.session.key("Escape")
        self.assert_ends_with(game, 0)


class Landing(FaultTest):
    def test_the_close_button_ends_the_congratulation_with_0(self):
        game, _ = self.landed_game()
        self.assert_closes(game)


if __name__ == "__main__":
    main()
