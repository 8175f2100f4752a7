"""Without thrust the craft falls, bursts into its pieces, and they bounce about until Esc."""

import time

from ufo_window import WindowTest, main, wait_for


class Crash(WindowTest):
    def test_without_keys_the_craft_bursts_and_the_pieces_bounce_until_escape(self):
        game, first = self.launch()
        self.session.start_flight(game)

        def crashed():
            self.assertTrue(game.alive(), "the game ended at the crash")
            picture = self.session.picture_at(*first.place())
            return picture if not picture.find_sprite(self.files.craft) else None

        wait_for(crashed, 10, what="the crash")

        # Ten pictures at least, and as many more as it takes to see every piece whole once: a
        # piece may stay under later ones for a while, longer when a loaded machine's screenshots
        # come slowly.
        pictures, seen = [], set()
        deadline = time.monotonic() + 10
        while len(pictures) < 10 or (seen != set(range(1, 15)) and time.monotonic() < deadline):
            n = len(pictures)
            # The pieces keep moving: each picture is a new one.
            picture = self.next_picture(self.session, first.place(), pictures[-1],
                                        what=f"the pieces to move on from picture {n - 1}") if pictures \
                else self.session.picture_at(*first.place())
            self.assertEqual(picture.find_sprite(self.files.craft), [], f"the craft is back in picture {n}")
            shown = {p for p, piece in enumerate(self.files.pieces, 1) if picture.find_sprite(piece)}
            # Pieces drawn later may cover earlier ones, but most show whole.
            self.assertGreaterEqual(len(shown), 7, f"picture {n} shows only pieces {sorted(shown)}")
            seen |= shown
            pictures.append(picture)
        self.assertEqual(seen, set(range(1, 15)), f"pieces never shown whole in {len(pictures)} pictures")

        self.session.key("Escape")
        self.assert_ends_with(game, 0)


if __name__ == "__main__":
    main()
