"""The test classes a Python test file holds, read from its source without running it, so that
CMake registers one CTest entry for each and a class added to a file is never left out.

A class is a test class when it derives, in that file or through what the file imports, from
unittest.TestCase and has test methods of its own or from its bases. A class that another class of
the same file derives from is a base (it holds what its children share, such as a window manager
left empty) and gets no entry of its own.

Usage: test_classes.py FILE...   prints one "FILE|CLASS" line a test class, in the file's order,
                                 and fails on a file it cannot read
"""

import ast
import os
import sys

TEST_CASE = ("unittest.TestCase", "TestCase")


class Module:
    """One file's classes and the names it imports, each read once."""

    _read = {}

    def __init__(self, path):
        self.path = path
        tree = ast.parse(open(path, encoding="utf-8").read(), path)
        self.classes = {}
        self.order = []
        self.imported = {}  # a name -> (module, the name there, or None for the module itself)
        for node in tree.body:
            if isinstance(node, ast.ClassDef):
                self.classes[node.name] = node
                self.order.append(node.name)
            elif isinstance(node, ast.ImportFrom) and node.module and node.level == 0:
                for alias in node.names:
                    self.imported[alias.asname or alias.name] = (node.module, alias.name)
            elif isinstance(node, ast.Import):
                for alias in node.names:
                    self.imported[alias.asname or alias.name] = (alias.name, None)

    @classmethod
    def read(cls, path):
        path = os.path.realpath(path)
        if path not in cls._read:
            cls._read[path] = Module(path)
        return cls._read[path]

    def find_module(self, name):
        """The file of an imported module: beside this one or under the tests' root, else None."""
        parts = name.split(".")
        here = os.path.dirname(self.path)
        for folder in (here, os.path.dirname(here)):
            for candidate in (os.path.join(folder, *parts) + ".py", os.path.join(folder, *parts, "__init__.py")):
                if os.path.isfile(candidate):
                    return Module.read(candidate)
        return None

    def resolve(self, expression):
        """(module, class node) that a base expression names, or None when it is not known here."""
        text = ast.unparse(expression)
        if "." in text:
            owner, name = text.rsplit(".", 1)
            if owner in self.imported and self.imported[owner][1] is None:
                module = self.find_module(self.imported[owner][0])
                return module.local(name) if module else None
            return None
        if text in self.classes:
            return self, self.classes[text]
        if text in self.imported:
            source, name = self.imported[text]
            module = self.find_module(source)
            return module.local(name) if module and name else None
        return None

    def local(self, name):
        if name in self.classes:
            return self, self.classes[name]
        return self.resolve(ast.Name(name)) if name in self.imported else None

    def is_test_case(self, node, seen=()):
        for base in node.bases:
            if ast.unparse(base) in TEST_CASE:
                return True
            found = self.resolve(base)
            if found and found[1] not in seen and found[0].is_test_case(found[1], seen + (node,)):
                return True
        return False

    def has_tests(self, node, seen=()):
        if any(isinstance(item, (ast.FunctionDef, ast.AsyncFunctionDef)) and item.name.startswith("test")
               for item in node.body):
            return True
        for base in node.bases:
            found = self.resolve(base)
            if found and found[1] not in seen and found[0].has_tests(found[1], seen + (node,)):
                return True
        return False

    def test_classes(self):
        bases = {ast.unparse(base) for node in self.classes.values() for base in node.bases}
        return [name for name in self.order
                if name not in bases and self.is_test_case(self.classes[name]) and self.has_tests(self.classes[name])]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for path in sys.argv[1:]:
        for name in Module.read(path).test_classes():
            print(f"{path}|{name}")


if __name__ == "__main__":
    main()
