#!/usr/bin/env python3
"""Writes the seed corpus of the loader fuzz targets into fuzz/corpus/. The files are committed;
run this again after changing it, and commit what changes.

Usage: python3 fuzz/make_seeds.py
"""

import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
HEADER = 1078  # file header, info header and 256 colours


def bmp(width, height, rows=None, row_padding=None, trailing=0):
    """An 8-bit picture laid out as the game's files are: rows bottom-up, each padded to whole
    4-byte words unless row_padding says otherwise, then `trailing` extra bytes."""
    padding = (4 - width % 4) % 4 if row_padding is None else row_padding
    pixels = bytearray()
    for file_row in range(height):
        row = height - 1 - file_row
        for column in range(width):
            pixels.append(rows(column, row) if rows else (row * 37 + column) & 0xFF)
        pixels += b"\xee" * padding
    pixels += b"\xdd" * trailing
    colours = bytearray()
    for i in range(256):
        colours += bytes((i, i, i, 0))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    head = struct.pack("<2sIHHI", b"BM", HEADER + len(pixels), 0, 0, HEADER)
    data = head + info + bytes(colours) + bytes(pixels)
    assert len(data) == HEADER + len(pixels)
    return data


def palette(size):
    # Components as the VGA DAC takes them, six bits each.
    return bytes((i * 7 + 3) % 64 for i in range(size))


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    pictures = {
        "header_only.bmp": bmp(8, 8)[:HEADER],
        "8x8.bmp": bmp(8, 8),
        "36x48.bmp": bmp(36, 48),
        "10x5_rows_padded.bmp": bmp(10, 5),
        "7x3_rows_padded_by_one.bmp": bmp(7, 3, row_padding=1),
        "4x2_trailing_bytes.bmp": bmp(4, 2, row_padding=0, trailing=4),
        "260x2_wide.bmp": bmp(260, 2),
        "0x3_no_columns.bmp": bmp(0, 3, row_padding=4),
        "5x0_no_rows.bmp": bmp(5, 0),
        "40x50_oversized.bmp": bmp(40, 50),
        "37x10_one_column_too_many.bmp": bmp(37, 10),
        "10x49_one_row_too_many.bmp": bmp(10, 49),
        "short_18_bytes.bmp": bmp(4, 4)[:18],
        "8x8_cut_pixels.bmp": bmp(8, 8)[: HEADER + 8 * 5 + 3],
    }
    for name, data in pictures.items():
        write("load_bitmap", name, data)
    for size in (0, 767, 768, 769):
        write("load_palette", f"palette_{size}.pal", palette(size))


if __name__ == "__main__":
    main()
