#!/usr/bin/env python3
"""What ships for Windows, read back from the bytes: ufo.exe's headers, resources and debug link,
and the zip's entries and texts.
    release_test.py --build BUILD --source SOURCE --nm NM --mingw-copyright F --gcc-copyright F
"""
import argparse
import email.utils
import re
import struct
import sys
import unittest
import zipfile
import zlib
import subprocess
from pathlib import Path

ARGS = None

IMAGE_FILE_DEBUG_STRIPPED = 0x0200
IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE = 0x8000
RT_VERSION = 16
RT_MANIFEST = 24


# The exe's own size limit, stripped.
MOST_EXE_BYTES = 150_000
# The system's known DLLs (the KnownDLLs list of Windows 7 to 11): always loaded from the system's
# folder, never from beside the exe. Any other DLL the exe imports would be looked for there first.
KNOWN_DLLS = {"advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll", "difxapi.dll",
              "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msctf.dll",
              "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll",
              "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll",
              "user32.dll", "wldap32.dll", "ws2_32.dll"}
# What the exe has no use for, by the symbols that bring it in: the unwinder and exception
# objects, the demangler of the verbose end, the reference-counted second string, the thread
# library, the wide printf.
UNUSED_RUNTIME = {"__cxa_demangle": "the demangler", "__gxx_personality_seh0": "exception handling",
                  "_Unwind_RaiseException": "the unwinder", "__cxa_throw": "exceptions",
                  "_ZNSs4_Rep10_M_destroyERKSaIcE": "the reference-counted string",
                  "pthread_mutex_lock": "the thread library", "__mingw_wpformat": "the wide printf"}


def changelog_entry(source):
    """The newest changelog entry's upstream version, and its time in seconds since 1970."""
    lines = (source / "debian" / "changelog").read_text(encoding="utf-8").splitlines()
    version = re.match(r"ufo \((?:\d+:)?(.+?)(?:-[^-)]*)?\) ", lines[0]).group(1)
    for line in lines:
        if line.startswith(" -- "):
            return version, int(email.utils.parsedate_to_datetime(line.split(">  ", 1)[1]).timestamp())
    raise AssertionError("debian/changelog has no trailer line")


def changelog_time(source):
    return changelog_entry(source)[1]


def windows_version(version):
    """The version as Windows writes it: four numbers."""
    numbers = [int(n) for n in version.split(".")] + [0, 0, 0]
    return tuple(numbers[:4])


class Pe:
    """The parts of a PE32+ file the tests read."""

    def __init__(self, data):
        self.data = data
        self.header = struct.unpack_from("<I", data, 0x3C)[0]
        if data[self.header:self.header + 4] != b"PE\0\0":
            raise AssertionError("not a PE file")
        coff = self.header + 4
        (_, count, self.time_stamp, self.symbol_table, self.symbol_count, optional_size,
         self.characteristics) = struct.unpack_from("<HHIIIHH", data, coff)
        self.optional = coff + 20
        if struct.unpack_from("<H", data, self.optional)[0] != 0x20B:
            raise AssertionError("not a 64-bit PE file")
        self.checksum_offset = self.optional + 64
        self.checksum = struct.unpack_from("<I", data, self.checksum_offset)[0]
        self.dll_characteristics = struct.unpack_from("<H", data, self.optional + 70)[0]
        self.directories = self.optional + 112
        self.sections = {}
        for i in range(count):
            entry = self.optional + optional_size + 40 * i
            name = data[entry:entry + 8].rstrip(b"\0").decode("ascii", "replace")
            if name.startswith("/"):
                # A long name lives in the string table, after the symbols, as "/offset".
                start = self.symbol_table + 18 * self.symbol_count + int(name[1:])
                name = data[start:data.index(b"\0", start)].decode("ascii", "replace")
            virtual_size, address, raw_size, raw = struct.unpack_from("<IIII", data, entry + 8)
            self.sections[name] = (address, virtual_size, raw, raw_size)

    def computed_checksum(self):
        """The loader's checksum: 16-bit words summed with the carry folded in, the field itself
        left out, plus the file's length."""
        data = bytearray(self.data)
        data[self.checksum_offset:self.checksum_offset + 4] = b"\0\0\0\0"
        if len(data) % 2:
            data += b"\0"
        total = 0
        for (word,) in struct.iter_unpack("<H", bytes(data)):
            total += word
            total = (total & 0xFFFF) + (total >> 16)
        return ((total & 0xFFFF) + (total >> 16) + len(self.data)) & 0xFFFFFFFF

    def at_rva(self, rva, size):
        for address, virtual_size, raw, raw_size in self.sections.values():
            if address <= rva < address + max(virtual_size, raw_size):
                start = raw + rva - address
                return self.data[start:start + size]
        raise AssertionError(f"no section holds address {rva:#x}")

    def section(self, name):
        address, virtual_size, raw, raw_size = self.sections[name]
        return self.data[raw:raw + min(virtual_size, raw_size)]

    def resources(self):
        """{(type, id): bytes} of every resource, whatever its language."""
        rva, _ = struct.unpack_from("<II", self.data, self.directories + 8 * 2)
        if rva == 0:
            return {}
        base = rva
        found = {}

        def walk(offset, path):
            header = self.at_rva(base + offset, 16)
            named, numbered = struct.unpack_from("<HH", header, 12)
            for i in range(named + numbered):
                name, target = struct.unpack("<II", self.at_rva(base + offset + 16 + 8 * i, 8))
                if target & 0x80000000:
                    walk(target & 0x7FFFFFFF, path + [name])
                else:
                    data_rva, size = struct.unpack("<II", self.at_rva(base + target, 8))
                    found[(path[0], path[1])] = self.at_rva(data_rva, size)

        walk(0, [])
        return found


def version_strings(block):
    """The StringFileInfo values of a version resource, walked as its nested records."""
    values = {}

    def walk(offset, end, depth):
        while offset + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", block, offset)
            if length == 0:
                return
            key_end = offset + 6
            while block[key_end:key_end + 2] != b"\0\0":
                key_end += 2
            key = block[offset + 6:key_end].decode("utf-16-le")
            value_start = (key_end + 2 + 3) & ~3
            if depth == 3:
                raw = block[value_start:value_start + 2 * value_length]
                values[key] = raw.decode("utf-16-le").rstrip("\0")
            else:
                children = value_start + (2 * value_length if kind == 1 else value_length)
                walk((children + 3) & ~3, offset + length, depth + 1)
            offset = (offset + length + 3) & ~3

    walk(0, len(block), 0)
    return values


class Exe(unittest.TestCase):
    """ufo.exe as the zip holds it."""

    @classmethod
    def setUpClass(cls):
        cls.path = ARGS.build / "dist" / "ufo.exe"
        cls.exe = Pe(cls.path.read_bytes())
        cls.resources = cls.exe.resources()

    def test_the_time_stamp_is_the_release_s_and_the_checksum_is_the_bytes(self):
        self.assertEqual(self.exe.time_stamp, changelog_time(ARGS.source))
        self.assertNotEqual(self.exe.checksum, 0)
        self.assertEqual(self.exe.checksum, self.exe.computed_checksum())

    def test_it_is_terminal_server_aware(self):
        self.assertTrue(self.exe.dll_characteristics & IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE,
                        f"DllCharacteristics {self.exe.dll_characteristics:#06x}")

    def test_the_version_names_the_licence_s_holder(self):
        licence = (ARGS.source / "LICENSE").read_text(encoding="utf-8")
        line = next(line for line in licence.splitlines() if line.startswith("Copyright "))
        holder = re.match(r"Copyright \(c\) [0-9, -]+ (.+)$", line).group(1)
        version = version_strings(self.resources[(RT_VERSION, 1)])
        self.assertEqual(version.get("CompanyName"), holder, version)
        self.assertEqual(version.get("LegalCopyright"), line, version)
        self.assertEqual(version.get("OriginalFilename"), "ufo.exe", version)
        self.assertEqual(version.get("InternalName"), "ufo", version)
        upstream = changelog_entry(ARGS.source)[0]
        self.assertEqual(version.get("FileVersion"), upstream)
        self.assertEqual(version.get("ProductVersion"), upstream)

    def test_the_fixed_version_is_the_changelog_s_with_every_flag_in_its_mask(self):
        block = self.resources[(RT_VERSION, 1)]
        fixed = block.index(struct.pack("<I", 0xFEEF04BD))
        (_, _, file_ms, file_ls, product_ms, product_ls, flags_mask, flags, file_os,
         file_type) = struct.unpack_from("<10I", block, fixed)
        numbers = windows_version(changelog_entry(ARGS.source)[0])
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF), numbers)
        self.assertEqual((product_ms, product_ls), (file_ms, file_ls))
        self.assertEqual(flags_mask, 0x3F)  # VS_FFI_FILEFLAGSMASK
        self.assertEqual(flags, 0)  # a release: no debug, pre-release or patched build
        self.assertEqual((file_os, file_type), (0x40004, 1))  # VOS_NT_WINDOWS32, VFT_APP

    def test_the_manifest_asks_for_themed_controls_and_long_paths(self):
        manifest = self.resources[(RT_MANIFEST, 1)].decode("utf-8")
        dependency = re.search(r"<dependentAssembly>(.*?)</dependentAssembly>", manifest, re.S)
        self.assertIsNotNone(dependency, manifest)
        self.assertIn('name="Microsoft.Windows.Common-Controls"', dependency.group(1))
        self.assertIn('version="6.0.0.0"', dependency.group(1))
        self.assertIn('publicKeyToken="6595b64144ccf1df"', dependency.group(1))
        self.assertRegex(manifest, r"<longPathAware[^>]*>true</longPathAware>")
        self.assertIn('level="asInvoker"', manifest)
        identity = re.search(r'<assemblyIdentity type="win32" name="Ufo" version="([0-9.]+)"', manifest)
        self.assertIsNotNone(identity, manifest)
        numbers = windows_version(changelog_entry(ARGS.source)[0])
        self.assertEqual(identity.group(1), ".".join(str(n) for n in numbers))

    def test_it_imports_only_known_dlls(self):
        imports = subprocess.run([ARGS.objdump, "-p", str(self.path)], capture_output=True, text=True,
                                 check=True).stdout
        dlls = {dll.lower() for dll in re.findall(r"DLL Name: (\S+)", imports)}
        self.assertIn("kernel32.dll", dlls)
        self.assertEqual(dlls - KNOWN_DLLS, set(), "imported by name, so looked for beside the exe first")
        self.assertNotIn("winmm.dll", dlls)

    def test_it_links_only_what_it_uses_within_its_size(self):
        size = self.path.stat().st_size
        print(f"ufo.exe: {size} bytes", file=sys.stderr)
        self.assertLessEqual(size, MOST_EXE_BYTES)
        symbols = subprocess.run([ARGS.nm, str(ARGS.build / "ufo.exe.debug")], capture_output=True, text=True,
                                 check=True).stdout
        names = {line.split()[-1] for line in symbols.splitlines() if line.strip()}
        found = {name: what for name, what in UNUSED_RUNTIME.items() if name in names}
        self.assertEqual(found, {}, "linked in but never used")

    def test_it_is_stripped_and_links_its_debug_file(self):
        self.assertEqual(self.exe.symbol_count, 0)
        debug_sections = [name for name in self.exe.sections if name.startswith((".debug", "/", ".zdebug"))]
        self.assertEqual(debug_sections, [])
        link = self.exe.section(".gnu_debuglink")
        name = link[:link.index(b"\0")].decode()
        crc = struct.unpack_from("<I", link, (len(name) + 1 + 3) & ~3)[0]
        self.assertEqual(name, "ufo.exe.debug")
        debug = ARGS.build / name
        self.assertEqual(crc, zlib.crc32(debug.read_bytes()), "the debug link's checksum is another file's")

    def test_the_debug_file_has_the_game_s_code_and_no_build_folder(self):
        debug = (ARGS.build / "ufo.exe.debug").read_bytes()
        symbols = subprocess.run([ARGS.nm, str(ARGS.build / "ufo.exe.debug")], capture_output=True, text=True,
                                 check=True).stdout
        self.assertTrue(re.search(r"\bT \S*RunFlight", symbols), "the debug file names no RunFlight")
        self.assertIn(b"game/flight.cpp", debug)
        for folder in (ARGS.source, ARGS.build):
            self.assertNotIn(str(folder.resolve()).encode(), debug)
            self.assertNotIn(str(folder.resolve()).encode(), self.path.read_bytes())

    def test_the_stack_protector_is_linked_in(self):
        # The stripped exe names no function; its debug file does.
        symbols = subprocess.run([ARGS.nm, str(ARGS.build / "ufo.exe.debug")], capture_output=True, text=True,
                                 check=True).stdout
        for name in ("__stack_chk_fail", "__stack_chk_guard"):
            self.assertTrue(re.search(rf" [TtBbDd] {name}$", symbols, re.M), f"the exe has no {name}")
        imports = subprocess.run([ARGS.objdump, "-p", str(self.path)], capture_output=True, text=True,
                                 check=True).stdout
        dlls = sorted(set(re.findall(r"DLL Name: (\S+)", imports)))
        self.assertFalse([dll for dll in dlls if "ssp" in dll.lower() or "gcc" in dll.lower()
                          or "stdc++" in dll.lower() or "pthread" in dll.lower()], dlls)


class Zip(unittest.TestCase):
    """ufo-<version>-windows.zip."""

    @classmethod
    def setUpClass(cls):
        zips = sorted(ARGS.build.glob("ufo-*-windows.zip"))
        if len(zips) != 1:
            raise AssertionError(f"{ARGS.build} holds {len(zips)} zips")
        cls.zip = zipfile.ZipFile(zips[0])
        cls.folder = zips[0].stem
        cls.entries = cls.zip.infolist()

    def read(self, name):
        return self.zip.read(f"{self.folder}/{name}")

    def text(self, name):
        data = self.read(name)
        self.assertEqual(data.count(b"\r\n"), data.count(b"\n"), f"{name}: not every line ends in CR LF")
        return data.decode("utf-8-sig").replace("\r\n", "\n")

    def test_it_holds_one_folder_in_name_order_at_the_release_s_time(self):
        names = [entry.filename for entry in self.entries]
        game = ["Ufo.pal", "ufo.bmp"] + [f"fire{d}{n}.bmp" for d in ("dn", "lt", "rt") for n in (1, 2)]
        game += [f"crash{n}.bmp" for n in range(1, 15)]
        expected = game + ["ufo.exe", "README.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt"]
        self.assertEqual(names, sorted(names))
        self.assertEqual(sorted(names), sorted(f"{self.folder}/{name}" for name in expected))
        import time
        stamp = time.gmtime(changelog_time(ARGS.source))[:6]
        stamp = stamp[:5] + (stamp[5] // 2 * 2,)
        self.assertEqual({entry.date_time for entry in self.entries}, {stamp})

    def test_the_exe_is_the_built_one_and_its_debug_file_stays_out(self):
        self.assertEqual(self.read("ufo.exe"), (ARGS.build / "dist" / "ufo.exe").read_bytes())
        self.assertLess(len(self.read("ufo.exe")), (ARGS.build / "ufo.exe.debug").stat().st_size)

    def test_the_readme_tells_a_player_what_to_know_first(self):
        # Phrases may wrap.
        readme = " ".join(self.text("README.txt").split())
        for said in ("extract all files", "64-bit Windows", "SmartScreen", "More info", "Run anyway",
                     "MIT licence", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt", "Shift+H", "Runtime error 002"):
            self.assertTrue(said in readme, f"README.txt does not say {said!r}")

    def test_the_readme_fits_a_console_of_80_columns(self):
        # 79 characters at most: a console of 80 wraps a full line before its line end comes.
        long_lines = [line for line in self.text("README.txt").splitlines() if len(line) > 79]
        self.assertEqual(long_lines, [])

    def test_the_licence_is_the_game_s(self):
        self.assertEqual(self.text("LICENSE.txt"), (ARGS.source / "LICENSE").read_text(encoding="utf-8"))

    def test_the_notices_are_the_toolchain_s_own(self):
        notices = self.text("THIRD-PARTY-NOTICES.txt")
        copyright = Path(ARGS.mingw_copyright).read_text(encoding="utf-8")
        # The number formatting's code (gdtoa, pformat): each line of its licence, as the toolchain's
        # copyright file words it.
        paragraph = next(block for block in copyright.split("\n\n") if "mingw-w64-crt/gdtoa/*" in block)
        licence = [line.strip() for line in paragraph.split("\nLicense:", 1)[1].splitlines()[1:]]
        self.assertGreater(len(licence), 5)
        for line in licence:
            if line not in (".", ""):
                self.assertTrue(line in notices, f"the notices lack the line {line!r}")
        for said in ("Copyright: 1997-2001 Lucent Technologies", "mingw-w64-crt/stdio/mingw_pformat.c",
                     "Copyright: 2009-2016 the mingw-w64 project"):
            self.assertTrue(said in notices, f"the notices lack {said!r}")
        gcc = Path(ARGS.gcc_copyright).read_text(encoding="utf-8")
        exception = gcc[gcc.index("GCC RUNTIME LIBRARY EXCEPTION"):]
        exception = exception[:exception.index("requirements of the license of GCC.")]
        exception = "\n".join(line.rstrip() for line in exception.splitlines())
        self.assertTrue(exception in notices, "the notices lack the GCC run-time library exception")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--source", type=Path, required=True)
    parser.add_argument("--nm", required=True)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--mingw-copyright", required=True)
    parser.add_argument("--gcc-copyright", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
