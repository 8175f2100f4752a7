"""The reading of test classes from a test file, on small files written here: what CMake registers
is what unittest would run, bases left out."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
READER = os.path.join(HERE, "test_classes.py")

# The shared window case, as the drivers' own module gives it.
HELPERS = '''
import unittest
class WindowTest(unittest.TestCase):
    def start(self):
        pass
class Game:
    def test_like_but_no_case(self):
        pass
'''

CASES = [
    # (what, the test file, the classes that get an entry)
    ("a class added to a file is found", '''
        import unittest
        from helpers import WindowTest
        class Old(WindowTest):
            def test_one(self): pass
        class New(WindowTest):
            def test_two(self): pass
        ''', ["Old", "New"]),
    ("a base shared by children gets no entry; its children run its tests", '''
        import helpers
        class Managed(helpers.WindowTest):
            MANAGER = ()
            def test_shared(self): pass
        class First(Managed):
            MANAGER = ("a",)
        class Second(Managed):
            MANAGER = ("b",)
        ''', ["First", "Second"]),
    ("a plain test case, and one imported by name", '''
        import unittest
        from unittest import TestCase
        class Plain(unittest.TestCase):
            def test_a(self): pass
        class Named(TestCase):
            def test_b(self): pass
        ''', ["Plain", "Named"]),
    ("classes that are no test case, or hold no test, get none", '''
        import unittest
        from helpers import Game, WindowTest
        class Process(Game):
            def test_not_a_case(self): pass
        class Helper:
            def test_nothing(self): pass
        class Empty(WindowTest):
            def start(self): pass
        ''', []),
]


class Reading(unittest.TestCase):
    def test_each_file_gives_its_test_classes(self):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "helpers.py"), "w") as helpers:
                helpers.write(HELPERS)
            for index, (what, source, expected) in enumerate(CASES):
                with self.subTest(what):
                    path = os.path.join(folder, f"test_case{index}.py")
                    with open(path, "w") as file:
                        file.write(textwrap.dedent(source))
                    out = subprocess.run([sys.executable, READER, path], check=True, capture_output=True,
                                         text=True).stdout
                    self.assertEqual(out.splitlines(), [f"{path}|{name}" for name in expected])

    def test_a_file_that_does_not_parse_fails(self):
        with tempfile.TemporaryDirectory() as folder:
            path = os.path.join(folder, "test_broken.py")
            with open(path, "w") as file:
                file.write("class Broken(:\n")
            result = subprocess.run([sys.executable, READER, path], capture_output=True, text=True)
            self.assertNotEqual(result.returncode, 0)
            self.assertEqual(result.stdout, "")


if __name__ == "__main__":
    unittest.main(verbosity=2)
