"""The shelf of recorded games in tests/replays/: its list, and the hash that names a last picture
(64-bit FNV-1a over the 640 x 480 palette indexes, row by row), as the headless replays take it."""

import os
from collections import namedtuple

ShelfGame = namedtuple("ShelfGame", "name exit_code hash story path")

REPLAY_TITLE = "Ufo - visszajátszás"
REPLAY_OVER_TITLE = "Ufo - visszajátszás vége (kilépés: Esc vagy Enter)"


def shelf(source):
    folder = os.path.join(source, "tests", "replays")
    games = []
    with open(os.path.join(folder, "shelf.txt"), encoding="utf-8") as listing:
        for line in listing:
            if not line.strip() or line.startswith("#"):
                continue
            name, code, picture_hash, story = line.rstrip("\n").split(" ", 3)
            games.append(ShelfGame(name, int(code), int(picture_hash, 16), story, os.path.join(folder, name + ".ufo")))
    return games


def picture_hash(indexes):
    """indexes: the 307 200 palette indexes of a picture, row by row."""
    value = 0xCBF29CE484222325
    for index in indexes:
        value = ((value ^ index) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return value
