"""Flying in the real window: the prompt waits for a key, the arrows thrust with their flames
flickering beside the craft, and the gauge counts the fuel down."""

import time

from ufo_window import CRAFT_START, PROMPT, PROMPT_AT, WindowTest, main, stays, wait_for


class HeldKeys(WindowTest):
    """Held keys repeat after a quarter of a second, as often as each class says, whatever the
    server's defaults are."""

    def sample_while_held(self, game, key, done, timeout, seen=lambda samples: ""):
        """Holds a key and takes screenshots until done(samples) or the timeout; each sample is
        (seconds since the key went down, picture, craft position). seen(samples) tells a failure
        what was seen."""
        samples = []
        self.session.xdotool("keydown", key)
        try:
            start = time.monotonic()
            while not done(samples):
                now = time.monotonic() - start
                self.assertLess(now, timeout, f"gave up holding {key}; {seen(samples)}")
                picture = self.session.picture(game)
                self.assertIsNotNone(picture, f"{now:.2f} s into holding {key}: no picture in the window")
                crafts = picture.find_sprite(self.files.craft)
                self.assertEqual(len(crafts), 1, f"{now:.2f} s into holding {key}: craft not shown once")
                samples.append((now, picture, crafts[0]))
        finally:
            self.session.xdotool("keyup", key)
        return samples


class Flight(HeldKeys):
    def test_the_prompt_stays_until_a_key_of_either_kind(self):
        for key in ("a", "Down"):  # a character, and an extended key with its two codes
            with self.subTest(key=key):
                game, first = self.launch()
                looks = []

                def unchanged():
                    looks.append(self.session.picture_at(*first.place()))
                    self.assert_same_picture(looks[-1], first, "the picture before any key")
                    return True

                stays(unchanged, 0.5, what="the picture before any key")
                still = looks[-1]
                self.assertEqual(still.read_text(*PROMPT_AT, len(PROMPT)), PROMPT)
                self.assertEqual(still.find_sprite(self.files.craft), [CRAFT_START])

                self.session.start_flight(game, key)
                # Away from its start, flying or already in pieces: a loaded machine's slow
                # screenshots may first catch it after the crash.
                seen = []

                def moved():
                    crafts = self.session.picture_at(*first.place()).find_sprite(self.files.craft)
                    seen.append(crafts)
                    return crafts != [CRAFT_START]

                wait_for(moved, 5, what="the craft to leave its start", seen=seen)
                self.assertLessEqual(len(seen[-1]), 1, f"crafts at {seen[-1]}")
                self.session.key("Escape")
                self.assert_ends_with(game, 0)

class HoldingUp(HeldKeys):
    # Every other frame thrusts: the flame shows in half the screenshots, and the tank (200 units)
    # lasts four seconds.
    server_args = ("r", "-ardelay", "250", "-arinterval", "20")

    def test_holding_up_keeps_the_craft_up_under_a_flickering_flame(self):
        game, _ = self.launch()
        self.session.start_flight(game)

        def done(samples):
            if not samples:
                return False
            flames = {picture.flame(craft) for _, picture, craft in samples}
            # Without thrust the craft is down within two seconds; two and a half show it held up.
            return samples[-1][0] > 2.5 and {1, 2} <= flames

        samples = self.sample_while_held(
            game, "Up", done, timeout=6,
            seen=lambda samples: f"flame pictures seen below the craft: {[p.flame(c) for _, p, c in samples]}")
        fuels = [picture.fuel() for _, picture, _ in samples]
        self.assertNotIn(None, fuels, "the gauge did not read as a gauge")
        self.assertEqual(fuels, sorted(fuels, reverse=True), "the fuel went up")
        self.assertLessEqual(fuels[0], 200)
        # Auto-repeat: one thrust per repeat, not one for the whole hold.
        self.assertGreater(fuels[0] - fuels[-1], 40, f"fuel readings {fuels}")
        rows = [craft[1] for _, _, craft in samples]
        self.assertLess(min(rows), rows[0], f"the craft never climbed: {rows}")
        # Falling freely it would be below row 300 after one and a half seconds.
        late = [craft[1] for t, _, craft in samples if t > 1.5]
        self.assertLess(max(late), 200, f"the craft was not kept up: {rows}")

        self.session.key("Escape")
        self.assert_ends_with(game, 0)


class SideArrows(HeldKeys):
    # Repeats as fast as the frames come, so that nearly every frame thrusts and shows its flame
    # (at a third of the frames the flame was caught in too few screenshots on a loaded machine).
    server_args = ("r", "-ardelay", "250", "-arinterval", "10")

    def test_side_arrows_push_the_craft_with_a_flame_on_the_far_side(self):
        # The craft drifts right at 1 pixel a frame, about 100 pixels a second. It starts low,
        # thrown upwards, on the side it is pushed away from: three and a half seconds pass before
        # it could touch ground.
        cases = (("Left", "firert", lambda speed: speed < 0, "500 300 1 -3.4"),
                 ("Right", "firelt", lambda speed: speed > 150, "40 300 1 -3.4"))
        for key, flame, pushed, start in cases:
            with self.subTest(key=key):
                game, _ = self.launch(start={"UFO_E2E_START": start})
                self.session.start_flight(game)

                def speed(samples):
                    (t0, _, (x0, _)), (t1, _, (x1, _)) = samples[-2], samples[-1]
                    return (x1 - x0) / (t1 - t0)

                def done(samples):
                    flames = {picture.flame(craft, flame) for _, picture, craft in samples}
                    # A speed taken between two screenshots is rough; the five thrusts that any
                    # push takes must also show on the gauge.
                    return (len(samples) > 2 and pushed(speed(samples)) and {1, 2} & flames and
                            (samples[-1][1].fuel() or 200) <= 195)

                samples = self.sample_while_held(
                    game, key, done, timeout=3,
                    seen=lambda samples: f"craft at {[c for _, _, c in samples]}, flames "
                                         f"{[p.flame(c, flame) for _, p, c in samples]}")
                fuels = [picture.fuel() for _, picture, _ in samples]
                self.assertNotIn(None, fuels, "the gauge did not read as a gauge")
                self.assertEqual(fuels, sorted(fuels, reverse=True), "the fuel went up")
                self.session.key("Escape")
                self.assert_ends_with(game, 0)


if __name__ == "__main__":
    main()
