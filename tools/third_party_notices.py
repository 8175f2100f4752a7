#!/usr/bin/env python3
"""Writes THIRD-PARTY-NOTICES.txt for ufo.exe: the notices of the toolchain's libraries that the
linker put into it, as the linker's map names them, taken from the copyright files that the
toolchain's packages install. Nothing of the notices is kept here, so that they follow the
toolchain that built the exe.
    third_party_notices.py --map ufo.map --mingw COPYRIGHT --gcc COPYRIGHT --out NOTICES.txt
"""
import argparse
import re
import sys
import textwrap

# Which libraries of the map belong to which part of the toolchain, and which paragraphs of the
# MinGW-w64 copyright file describe that part's sources.
MINGW_RUNTIME = re.compile(r"(^|/)(crt2\.o|crtbegin\.o|crtend\.o|lib(mingw32|mingwex|msvcrt|moldname|kernel32)\.a)\b")
MINGW_RUNTIME_FILES = re.compile(r"^mingw-w64-crt/(?!profile/)")
WINPTHREADS = re.compile(r"(^|/)lib(win)?pthread\.a\b")
WINPTHREADS_FILES = re.compile(r"^mingw-w64-libraries/winpthreads/(?!tests_pthread/)")
GCC_RUNTIME = re.compile(r"(^|/)lib(gcc|gcc_eh|stdc\+\+|ssp|ssp_nonshared)\.a\b")


def linked_libraries(map_text):
    """The archives that gave members to the exe, and the objects it loaded whole."""
    found = set()
    members = map_text.split("\nDiscarded input sections", 1)[0]
    for match in re.finditer(r"^(\S+\.a)\(", members, re.MULTILINE):
        found.add(match.group(1))
    for match in re.finditer(r"^LOAD (\S+\.o)$", map_text, re.MULTILINE):
        found.add(match.group(1))
    return found


def paragraphs(text):
    """A machine-readable copyright file's paragraphs, each a dict of field -> lines."""
    result = []
    for block in re.split(r"\n[ \t]*\n", text):
        fields = {}
        name = None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and name:
                fields[name].append(line)
            elif ":" in line:
                name, value = line.split(":", 1)
                fields[name] = [value.strip()]
        if fields:
            result.append(fields)
    return result


def license_text(lines):
    """The text lines of a License field, unindented, with " ." as an empty line."""
    out = []
    for line in lines[1:]:
        line = line.strip()
        out.append("" if line == "." else line)
    return out


def mingw_notices(copyright_text, wanted):
    """The paragraphs whose files a wanted part holds, then the licences they name by name only."""
    found = paragraphs(copyright_text)
    standalone = {p["License"][0]: p["License"] for p in found if "License" in p and "Files" not in p}
    out = []
    named = []
    for paragraph in found:
        if "Files" not in paragraph:
            continue
        files = " ".join(paragraph["Files"]).split()
        if not (files == ["*"] or any(pattern.search(name) for name in files for pattern in wanted)):
            continue
        shown = [name for name in files if name == "*" or any(pattern.search(name) for pattern in wanted)]
        out.extend(textwrap.wrap("Files: " + ", ".join(shown), 72, subsequent_indent="  ", break_on_hyphens=False))
        out.extend("Copyright: " + line.strip() for line in paragraph.get("Copyright", []) if line.strip())
        licence = paragraph["License"]
        out.append("License: " + licence[0])
        if len(licence) > 1:
            out.extend("  " + line if line else "" for line in license_text(licence))
        else:
            for name in re.split(r"\s+(?:and|or)\s+", licence[0]):
                if name not in named:
                    named.append(name)
        out.append("")
    for name in named:
        if name in standalone and len(standalone[name]) > 1:
            out.append(f"License {name}:")
            out.extend("  " + line if line else "" for line in license_text(standalone[name]))
            out.append("")
        elif name != "public-domain":
            raise SystemExit(f"third_party_notices.py: the licence {name} has no text in the copyright file")
    return out


def gcc_notices(copyright_text):
    """The paragraph that names GCC's run-time libraries and the exception that covers them."""
    lines = copyright_text.splitlines()

    def block(first, last):
        start = next(i for i, line in enumerate(lines) if first in line)
        end = next(i for i in range(start, len(lines)) if last in lines[i])
        return lines[start:end + 1]

    try:
        libraries = block("The following runtime libraries are licensed", "libstdc++-v3")
        exception = block("GCC RUNTIME LIBRARY EXCEPTION", "requirements of the license of GCC.")
    except StopIteration:
        raise SystemExit("third_party_notices.py: the GCC copyright file no longer reads as expected")
    return libraries + [""] + exception + [""]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--map", required=True)
    parser.add_argument("--mingw", required=True)
    parser.add_argument("--gcc", required=True)
    parser.add_argument("--out", required=True)
    arguments = parser.parse_args()
    with open(arguments.map, encoding="utf-8", errors="replace") as f:
        linked = linked_libraries(f.read())
    with open(arguments.mingw, encoding="utf-8") as f:
        mingw = f.read()
    with open(arguments.gcc, encoding="utf-8") as f:
        gcc = f.read()

    def uses(pattern):
        return any(pattern.search(name) for name in linked)

    wanted = []
    if uses(MINGW_RUNTIME):
        wanted.append(MINGW_RUNTIME_FILES)
    if uses(WINPTHREADS):
        wanted.append(WINPTHREADS_FILES)
    if not wanted and not uses(GCC_RUNTIME):
        raise SystemExit(f"third_party_notices.py: {arguments.map} names none of the toolchain's libraries")

    out = [
        "Third-party notices for ufo.exe",
        "",
        "ufo.exe holds parts of the run-time libraries of the compiler that built it. Their",
        "copyright holders ask for the notices below to go with it. They are taken from the",
        "copyright files of the toolchain's Debian packages.",
        "",
    ]
    if wanted:
        out += ["=" * 72, "MinGW-w64 run-time" + (" and winpthreads" if WINPTHREADS_FILES in wanted else ""),
                "(" + arguments.mingw + ")", "=" * 72, ""]
        out += mingw_notices(mingw, wanted)
    if uses(GCC_RUNTIME):
        out += ["=" * 72, "GCC run-time libraries", "(" + arguments.gcc + ")", "=" * 72, ""]
        out += gcc_notices(gcc)
    with open(arguments.out, "w", encoding="utf-8", newline="\r\n") as f:
        f.write("\n".join(line.rstrip() for line in out).rstrip("\n") + "\n")


if __name__ == "__main__":
    sys.exit(main())
