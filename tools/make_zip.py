#!/usr/bin/env python3
"""Packs files into a zip that is the same to the byte wherever and whenever it is made: one folder
inside, the entries in name order, each with the given time, fixed permissions and no extra fields.
    make_zip.py --out X.zip --folder NAME --time SECONDS FILE...
"""
import argparse
import os
import time
import zipfile


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--folder", required=True)
    parser.add_argument("--time", type=int, required=True, help="seconds since 1970, UTC")
    parser.add_argument("files", nargs="+")
    arguments = parser.parse_args()
    # Zip times are local times without a zone, two seconds apart: the UTC time is written as it is.
    stamp = time.gmtime(arguments.time)[:6]
    names = {}
    for path in arguments.files:
        name = os.path.basename(path)
        if name in names:
            raise SystemExit(f"make_zip.py: {name} is given twice ({names[name]}, {path})")
        names[name] = path
    partial = arguments.out + ".part"
    with zipfile.ZipFile(partial, "w") as archive:
        for name in sorted(names):
            entry = zipfile.ZipInfo(f"{arguments.folder}/{name}", date_time=stamp)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix, so that the permissions below are read
            entry.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            with open(names[name], "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)
    os.replace(partial, arguments.out)


if __name__ == "__main__":
    main()
