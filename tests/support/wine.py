#!/usr/bin/env python3
"""A Wine prefix of its own in a temporary folder, with one wineserver kept running for as long as
it lives, removed with everything in it at the end.

Run as a program, it runs a command in a fresh prefix without a display (the headless tests):
    wine.py COMMAND [ARGUMENT...]
"""

import os
import shutil
import subprocess
import sys
import tempfile


class WinePrefix:
    def __init__(self, env, scratch=None):
        """env: the environment to run Wine in (its DISPLAY decides the screen the prefix takes its
        size from); scratch: the folder to make the prefix in, a new temporary one by default."""
        self.own_scratch = scratch is None
        self.scratch = scratch or tempfile.mkdtemp(prefix="ufo-wine-")
        self.env = dict(env, WINEPREFIX=os.path.join(self.scratch, "prefix"), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=")
        self.server_started = False
        try:
            os.makedirs(self.env["WINEPREFIX"])
            # One server for the whole run, so that no start pays for it.
            subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=60)
            self.server_started = True
            subprocess.run(["wineboot", "-i"], env=self.env, check=True, timeout=300,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        except BaseException:
            self.close()
            raise

    def close(self):
        if self.server_started:
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=60, check=False)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=60, check=False)
            self.server_started = False
        shutil.rmtree(self.env["WINEPREFIX"] if not self.own_scratch else self.scratch, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    with WinePrefix(env) as prefix:
        return subprocess.run(sys.argv[1:], env=prefix.env).returncode


if __name__ == "__main__":
    sys.exit(main())
