"""The landscape as a picture shows it, and the days whose landscape every backend must draw
alike (days.txt beside this file, which the headless tests and the page's tests read too)."""

import os

from .screen import PIC_H, PIC_W, SKY

DAYS_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "days.txt")
PADS = 8
PAD_WIDTH = 40
# The ground's top rim is three lines thick: a height h tops out at row 478 - h.
TOP_ROW_OF_HEIGHT_0 = 478
# Below the craft's start and the prompt: only the landscape reaches lower.
LOOK_FROM = 170


def days():
    """[(date, [nine heights])] in the table's order."""
    table = []
    with open(DAYS_TABLE, encoding="utf-8") as lines:
        for line in lines:
            if line.strip() and not line.startswith("#"):
                date, *heights = line.split()
                table.append((date, [int(h) for h in heights]))
    return table


def top_row(picture, x):
    """The first row below LOOK_FROM in column x that is not sky."""
    column = picture.column(x)
    y = LOOK_FROM
    while y < PIC_H and column[y] == SKY:
        y += 1
    return y


def heights(picture):
    """The game's nine heights as the picture draws them: each pad's (all its columns alike, or
    None for that pad), then the last slope's at the right edge."""
    found = []
    for pad in range(PADS):
        rows = {top_row(picture, x) for x in range(2 * PAD_WIDTH * pad, 2 * PAD_WIDTH * pad + PAD_WIDTH)}
        found.append(TOP_ROW_OF_HEIGHT_0 - rows.pop() if len(rows) == 1 else None)
    found.append(TOP_ROW_OF_HEIGHT_0 - top_row(picture, PIC_W - 1))
    return found
