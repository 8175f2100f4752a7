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

    # load_faults: loader (0 picture, 1 palette), the operation that fails (1 is the open) as
    # 16 bits, its error number, then the file. A 10 x 5 picture takes 68 operations: the open,
    # three seeks and two reads of the header, the size, 12 per row (10 reads, a position query
    # and a seek) and the close; the palette 770: the open, 768 reads and the close.
    def fault(loader, nth, error, data):
        return struct.pack("<BHB", loader, nth, error) + data

    picture = bmp(10, 5)
    faults = {
        "bitmap_open_2.bin": fault(0, 1, 2, picture),
        "bitmap_seek_22.bin": fault(0, 2, 22, picture),
        "bitmap_read_width_5.bin": fault(0, 3, 5, picture),
        "bitmap_size_6.bin": fault(0, 7, 6, picture),
        "bitmap_first_pixel_5.bin": fault(0, 8, 5, picture),
        "bitmap_position_9.bin": fault(0, 18, 9, picture),
        "bitmap_skip_22.bin": fault(0, 19, 22, picture),
        "bitmap_close_9.bin": fault(0, 68, 9, picture),
        "bitmap_none.bin": fault(0, 0, 0, picture),
        "bitmap_after_the_end.bin": fault(0, 69, 5, picture),
        "bitmap_zero_height_read.bin": fault(0, 5, 100, bmp(5, 0)),
        "palette_open_2.bin": fault(1, 1, 2, palette(768)),
        "palette_first_read_5.bin": fault(1, 2, 5, palette(768)),
        "palette_last_read_100.bin": fault(1, 769, 100, palette(768)),
        "palette_close_9.bin": fault(1, 770, 9, palette(768)),
        "palette_short.bin": fault(1, 400, 5, palette(767)),
    }
    for name, data in faults.items():
        write("load_faults", name, data)

    # large_bitmap: the low bytes of width and height, then the file size in 24 bits. The row
    # padding is (size - 1078) / height - width, of which the low 16 bits count, as signed.
    def large(width, height, size):
        return struct.pack("<BB", width, height) + size.to_bytes(3, "little")

    larges = {
        "10x5_padded.bin": large(10, 5, HEADER + 5 * 12),
        "4x2_padding_32767.bin": large(4, 2, HEADER + 2 * (4 + 32767)),
        "4x2_padding_32768_wraps.bin": large(4, 2, HEADER + 2 * (4 + 32768)),
        "4x2_padding_65539_wraps_to_3.bin": large(4, 2, HEADER + 2 * (4 + 65539)),
        "36x48_padding_40000_wraps.bin": large(36, 48, HEADER + 48 * (36 + 40000)),
        "36x48_padding_98304.bin": large(36, 48, HEADER + 48 * (36 + 98304)),
        "36x48_largest.bin": large(36, 48, (16 << 20) - 1),
        "8x8_cut.bin": large(8, 8, HEADER + 20),
        "0x3_no_columns.bin": large(0, 3, HEADER + 3 * 40000),
        "short_20_bytes.bin": large(4, 4, 20),
    }
    for name, data in larges.items():
        write("large_bitmap", name, data)

    # posix_names: entries (count, then kind 0 file / 1 link / 2 directory / 3 pipe, a name
    # length less one and the name, and a file's length and bytes or a link's target), then
    # actions (0 open a name given in full, 1 open an entry's name in another case, 2 rename an
    # entry to another case, 3 remove an entry).
    def entry_file(name, data):
        return bytes((0, len(name) - 1)) + name + bytes((len(data),)) + data

    def entry_link(name, how, extra=b""):
        return bytes((1, len(name) - 1)) + name + bytes((how,)) + extra

    def entry_other(kind, name):
        return bytes((kind, len(name) - 1)) + name

    def open_name(name):
        return bytes((0, 0, len(name))) + name

    def open_entry(index, mask):
        return bytes((1, index, mask))

    def rename_entry(index, mask):
        return bytes((2, index, mask))

    def remove_entry(index):
        return bytes((3, index))

    game = entry_file(b"FIREDN1.BMP", b"flame")
    names = {
        "upper_case_name.bin": b"\x01" + game + open_name(b"firedn1.bmp") + open_name(b"firedn1.bmp"),
        "renamed_between_opens.bin": b"\x01" + game + open_name(b"firedn1.bmp") + rename_entry(0, 0x0F)
        + open_name(b"firedn1.bmp") + open_entry(0, 0xFF) + remove_entry(0) + open_name(b"firedn1.bmp"),
        "two_spellings.bin": b"\x02" + game + entry_file(b"Firedn1.bmp", b"other")
        + open_name(b"firedn1.bmp") + open_name(b"FIREDN1.BMP"),
        "links.bin": b"\x05" + entry_file(b"ufo.bmp", b"craft") + entry_link(b"up.bmp", 0)
        + entry_link(b"abs.bmp", 1) + entry_link(b"Same.bmp", 2, b"\x00") + entry_link(b"odd.bmp", 3, b"\x05./x/y")
        + open_name(b"up.bmp") + open_name(b"abs.bmp") + open_name(b"same.bmp") + open_name(b"odd.bmp"),
        "not_regular.bin": b"\x02" + entry_other(2, b"adir.bmp") + entry_other(3, b"pipe.pal")
        + open_name(b"ADIR.BMP") + open_name(b"pipe.pal"),
        "outside_names.bin": b"\x01" + game + open_name(b"../secret.bmp") + open_name(b"")
        + open_name(b"..") + open_name(b"FIREDN1.BMP\x00x") + open_name(b"/etc/hostname"),
    }
    for name, data in names.items():
        write("posix_names", name, data)


if __name__ == "__main__":
    main()
