"""Takes docs/screenshot.png from the real window: the saucer hovering over the landscape with its
flame lit. Not a test; run it by hand after the picture of the game changed:

    python3 tests/e2e/take_screenshot.py --dist build/dist --source . \\
        --send-close build/tests/e2e/send_close --wm build/tests/e2e/stand_in_wm [--out docs/screenshot.png]
"""

import argparse
import os
import sys
import time

import ufo_window
from ufo_window import GameFiles, Paths, Session


def main():
    parser = argparse.ArgumentParser()
    for name in ("--dist", "--source", "--send-close", "--wm"):
        parser.add_argument(name, required=True)
    parser.add_argument("--out", default=None)
    args = parser.parse_args()
    ufo_window.PATHS = Paths(args.dist, args.source, args.send_close, args.wm)
    out = args.out or os.path.join(ufo_window.PATHS.source, "docs", "screenshot.png")
    files = GameFiles(ufo_window.PATHS.dist)

    for _ in range(5):
        # Held keys repeat about once a frame, so the flame stays lit while the up arrow is down.
        session = Session.started(files, ("r", "-ardelay", "50", "-arinterval", "10"))
        held = False
        try:
            game = session.start_game()
            start = session.wait_window(game)
            session.start_flight(game)
            deadline = time.monotonic() + 8
            while time.monotonic() < deadline:
                picture = session.picture_at(*start.place())
                crafts = picture.find_sprite(files.craft)
                if not crafts:
                    break
                x, y = crafts[0]
                if 220 <= x <= 340 and 120 <= y <= 260 and picture.flame(crafts[0]):
                    picture.save_png(out)
                    print(f"wrote {out}: craft at ({x}, {y})")
                    return 0
                # Holding and letting go keeps it hovering between rows 150 and 210.
                if y > 210 and not held:
                    session.xdotool("keydown", "Up")
                    held = True
                elif y < 150 and held:
                    session.xdotool("keyup", "Up")
                    held = False
        finally:
            session.close()
    print("no good moment caught", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
