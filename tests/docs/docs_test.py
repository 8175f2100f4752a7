"""What the Markdown pages promise a reader: every relative link leads to a file (and a heading, when
it names one), every script they name is there to run, the quick commands marked to be run
(a fence whose info string is `sh run`) run as shown, every figure quoted from a bench (a fence
whose info string is `figures FILE`) is a line of that bench's output kept in docs/bench/FILE, and
`ufo --help` sends the player to the same places as the manual page."""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import unittest

SOURCE = None
DIST = None
HOMEPAGE = None

SKIPPED_FOLDERS = {".git", "node_modules"}
FENCE = re.compile(r"^ {0,3}(`{3,}|~{3,})(.*)$")
INLINE_CODE = re.compile(r"(`+)(?:(?!\1).)+?\1")
LINK = re.compile(r"!?\[(?:[^\]\\]|\\.)*\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
REFERENCE = re.compile(r"^ {0,3}\[[^\]]+\]:\s*<?(\S+?)>?(?:\s|$)")
HTML_LINK = re.compile(r"""<(?:a|img)\b[^>]*?\b(?:href|src)\s*=\s*["']([^"']+)["']""", re.IGNORECASE)
HEADING = re.compile(r"^ {0,3}#{1,6}\s+(.*?)\s*#*\s*$")
SCHEME = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*:")
SCRIPT = re.compile(r"(?<![\w/.-])(?:\./)?(scripts/[\w.-]+\.sh)\b")
URL = re.compile(r"https?://[^\s,;)]+[^\s,;).]")

# The commands a reader is most likely to try first: each must be marked to be run, and must answer
# as shown here.
EXPECTED_ANSWERS = {
    "ufo --version": re.compile(r"\Aufo \d+\.\d+\.\d+\n\Z"),
    "ufo --help": re.compile(r"\AUsage: ufo \[--help \| --version"),
    "cmake --list-presets=all": re.compile(r'"default"'),
}


def markdown_files():
    found = []
    for folder, folders, files in os.walk(SOURCE):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS and not f.startswith("build")
                            and not os.path.exists(os.path.join(folder, f, "CMakeCache.txt")))
        found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(".md")]
    return found


def split_page(text):
    """The page's prose lines (code spans blanked) and its fenced blocks as (info, lines)."""
    prose, blocks = [], []
    fence = None
    for line in text.splitlines():
        opened = FENCE.match(line)
        if fence is None and opened:
            fence = (opened.group(1), opened.group(2).strip(), [])
            prose.append("")
        elif fence is not None:
            closing = FENCE.match(line)
            if closing and closing.group(1)[0] == fence[0][0] and len(closing.group(1)) >= len(fence[0]) \
                    and not closing.group(2).strip():
                blocks.append((fence[1], fence[2]))
                fence = None
            else:
                fence[2].append(line)
            prose.append("")
        else:
            prose.append(INLINE_CODE.sub(lambda m: " " * len(m.group(0)), line))
    if fence is not None:
        blocks.append((fence[1], fence[2]))
    return prose, blocks


def slug(heading):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation dropped, spaces as -."""
    text = re.sub(r"`|\*\*|__|\[([^\]]*)\]\([^)]*\)", lambda m: m.group(1) or "", heading).strip().lower()
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(path):
    with open(path, encoding="utf-8") as page:
        prose, _ = split_page(page.read())
    seen, found = {}, set()
    for line in prose:
        heading = HEADING.match(line)
        if heading:
            name = slug(heading.group(1))
            count = seen.get(name, 0)
            seen[name] = count + 1
            found.add(name if count == 0 else f"{name}-{count}")
    return found


def broken_links(path, root=None):
    """The relative links of one page that lead nowhere or out of root, each with why."""
    root = root or SOURCE
    with open(path, encoding="utf-8") as page:
        prose, _ = split_page(page.read())
    broken = []
    for number, line in enumerate(prose, 1):
        targets = LINK.findall(line) + REFERENCE.findall(line) + HTML_LINK.findall(line)
        for target in targets:
            if SCHEME.match(target) or target.startswith("//"):
                continue
            where = f"{os.path.relpath(path, root)}:{number}: {target}"
            file_part, _, anchor = target.partition("#")
            resolved = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
            if os.path.relpath(resolved, root).startswith(os.pardir):
                broken.append(f"{where} leads out of the repository")
            elif not os.path.exists(resolved):
                broken.append(f"{where} names no file")
            elif anchor and resolved.endswith(".md") and anchor not in anchors(resolved):
                broken.append(f"{where} names no heading of {os.path.relpath(resolved, root)}")
    return broken


def marked_commands():
    """(page, command) for every line of a fence marked `sh run`."""
    commands = []
    for path in markdown_files():
        with open(path, encoding="utf-8") as page:
            _, blocks = split_page(page.read())
        for info, lines in blocks:
            words = info.split()
            if words[:1] == ["sh"] and "run" in words[1:]:
                commands += [(os.path.relpath(path, SOURCE), line.strip()) for line in lines
                             if line.strip() and not line.strip().startswith("#")]
    return commands


def run_as_shown(command):
    environment = dict(os.environ, PATH=DIST + os.pathsep + os.environ.get("PATH", ""))
    return subprocess.run(["sh", "-c", command], cwd=SOURCE, env=environment, stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=120)


class Links(unittest.TestCase):
    def test_every_relative_link_resolves(self):
        pages = markdown_files()
        self.assertIn(os.path.join(SOURCE, "README.md"), pages)
        broken = [problem for page in pages for problem in broken_links(page)]
        self.assertEqual(broken, [])

    def test_the_link_reader_finds_what_is_broken(self):
        # A page of its own, so that a reader that sees no links cannot pass the test above.
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, "docs"))
            page = os.path.join(root, "docs", "page.md")
            with open(page, "w", encoding="utf-8") as out:
                out.write("# A heading\n\n[fine](page.md#a-heading) [gone](missing.md) ![gone](pic.png)\n"
                          "[no heading](page.md#elsewhere) [out](../../x.md) [here](#a-heading)\n"
                          "`[in code](nowhere.md)` [web](https://example.org/x.md)\n\n"
                          "```sh\n[in a fence](nowhere.md)\n```\n"
                          "[ref]: missing-too.md\n")
            found = [problem.split(": ", 1)[1] for problem in broken_links(page, root)]
        self.assertEqual(found, ["missing.md names no file", "pic.png names no file",
                                 "page.md#elsewhere names no heading of docs/page.md",
                                 "../../x.md leads out of the repository", "missing-too.md names no file"])

    def test_every_script_named_is_there_to_run(self):
        missing = []
        for path in markdown_files():
            with open(path, encoding="utf-8") as page:
                for script in sorted(set(SCRIPT.findall(page.read()))):
                    if not os.access(os.path.join(SOURCE, script), os.X_OK):
                        missing.append(f"{os.path.relpath(path, SOURCE)}: {script}")
        self.assertEqual(missing, [])

    def test_the_readme_opens_with_the_two_commands(self):
        with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as page:
            _, blocks = split_page(page.read())
        self.assertTrue(blocks, "the README shows no commands")
        commands = [line.split("#")[0].strip() for line in blocks[0][1]]
        self.assertEqual(commands, ["./scripts/play.sh", "./scripts/test.sh"])


class Commands(unittest.TestCase):
    def test_marked_commands_run_as_shown(self):
        commands = marked_commands()
        shown = {command for _, command in commands}
        for command in EXPECTED_ANSWERS:
            self.assertIn(command, shown, f"{command} is not marked to be run in any page")
        for page, command in commands:
            with self.subTest(page=page, command=command):
                result = run_as_shown(command)
                self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
                if command in EXPECTED_ANSWERS:
                    self.assertRegex(result.stdout.decode(errors="replace"), EXPECTED_ANSWERS[command])


def figure_blocks():
    """(page, output file, lines) for every fence marked `figures FILE`: lines a bench printed,
    copied from its output kept in docs/bench/FILE."""
    found = []
    for path in markdown_files():
        with open(path, encoding="utf-8") as page:
            _, blocks = split_page(page.read())
        for info, lines in blocks:
            words = info.split()
            if words[:1] == ["figures"] and len(words) == 2:
                found.append((os.path.relpath(path, SOURCE), words[1], [line for line in lines if line.strip()]))
    return found


def figures_not_printed(lines, output):
    """The lines that the bench's output does not hold, each as it printed it."""
    printed = {line.strip() for line in output.splitlines()}
    return [line for line in lines if line.strip() not in printed]


class Figures(unittest.TestCase):
    """A figure in the pages is a line a bench printed, kept with the rest of its output."""

    def test_every_figure_is_a_line_of_the_kept_bench_output(self):
        blocks = figure_blocks()
        self.assertTrue(blocks, "no page shows a bench's figures")
        for page, name, lines in blocks:
            with self.subTest(page=page, output=name):
                path = os.path.join(SOURCE, "docs", "bench", name)
                self.assertTrue(os.path.exists(path), f"{page} quotes docs/bench/{name}, which is not there")
                with open(path, encoding="utf-8") as output:
                    self.assertEqual(figures_not_printed(lines, output.read()), [])

    def test_a_figure_the_bench_did_not_print_is_found(self):
        output = "== machine\nframe period  median 10.091 ms\n"
        self.assertEqual(figures_not_printed(["frame period  median 10.091 ms"], output), [])
        self.assertEqual(figures_not_printed(["frame period  median 10.001 ms"], output),
                         ["frame period  median 10.001 ms"])


class Places(unittest.TestCase):
    def manual_see_also(self):
        with open(os.path.join(SOURCE, "packaging", "ufo.6.in"), encoding="utf-8") as page:
            text = page.read().replace("@UFO_HOMEPAGE@", HOMEPAGE)
        section = re.search(r'^\.SH "SEE ALSO"\n(.*?)(?=^\.SH )', text, re.MULTILINE | re.DOTALL)
        self.assertIsNotNone(section, "the manual page has no SEE ALSO")
        return section.group(1)

    def test_help_and_manual_page_send_the_player_to_the_same_places(self):
        result = run_as_shown("ufo --help")
        self.assertEqual(result.returncode, 0)
        help_text = result.stdout.decode()
        manual = self.manual_see_also()
        self.assertIn("man 6 ufo", help_text)
        self.assertEqual(set(URL.findall(help_text)), {HOMEPAGE})
        self.assertEqual(set(URL.findall(manual)), {HOMEPAGE})
        for place in ("README.md", "docs/"):
            self.assertIn(place, help_text)
            self.assertIn(place, manual)
            self.assertTrue(os.path.exists(os.path.join(SOURCE, place)), place)


class OneVersion(unittest.TestCase):
    """The version lives in debian/changelog alone: the build, the pages, the Windows manifest and
    the package read it from there, so that a release raises it in one place."""

    # Where a version would be typed by hand: the build, the texts, the packaging and the scripts.
    PLACES = ("README.md", "CMakeLists.txt", "CMakePresets.json", "docs", "cmake", "packaging", "debian",
              "scripts", "backends/win32", "tests/web/package.json")

    def test_the_version_is_typed_only_in_debian_changelog(self):
        with open(os.path.join(SOURCE, "debian", "changelog"), encoding="utf-8") as changelog:
            first = changelog.readline()
        version = re.match(r"ufo \((?:\d+:)?([^)]+?)(?:-[^-)]*)?\) ", first).group(1)
        # As written, with the Debian revision or in the four numbers of Windows; not inside another
        # number (11.0.0, 1.0.0.5).
        typed = re.compile(r"(?<![\d.])" + re.escape(version) + r"(?:\.0)?(?!\d|\.\d)")
        found = []
        for place in self.PLACES:
            path = os.path.join(SOURCE, place)
            files = [path] if os.path.isfile(path) else [
                os.path.join(folder, name) for folder, _, names in os.walk(path) for name in names]
            for name in files:
                if os.path.relpath(name, SOURCE) == os.path.join("debian", "changelog"):
                    continue
                with open(name, encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        if typed.search(line):
                            found.append(f"{os.path.relpath(name, SOURCE)}:{number}: {line.strip()}")
        self.assertEqual(found, [], f"version {version} typed outside debian/changelog")


def main():
    global SOURCE, DIST, HOMEPAGE
    parser = argparse.ArgumentParser(add_help=False)
    parser.add_argument("--source", required=True)
    parser.add_argument("--dist", required=True)
    parser.add_argument("--homepage", required=True)
    options, rest = parser.parse_known_args()
    SOURCE = os.path.realpath(options.source)
    DIST = os.path.realpath(options.dist)
    HOMEPAGE = options.homepage
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
