"""A private virtual X server, the game as a process on it, and telling a display that a loaded
machine refused from a fault of the game."""

import os
import select
import subprocess
import sys
import tempfile
import time

CLIENT_TIMEOUT = 10  # seconds for any one X client call
# With every core busy a virtual X server now and then fails to start or refuses a client (about
# once in 300 connections). Such starts are tried again; what a test asserts never is.
START_ATTEMPTS = 3
GAME_TITLE = "^Ufo$"  # the game's window while it runs


def refused_display(stderr):
    """Whether a client's error output says that it could not open the display."""
    text = stderr.decode(errors="replace").lower()
    return "open display" in text or "open the display" in text or "no window can be opened" in text


class ServerStartError(AssertionError):
    """The X server did not come up or does not answer: the start may be tried again."""


class GameProcess:
    """A program on the display in a session of its own, what it writes kept in temporary files."""

    def __init__(self, command, cwd, env, preexec_fn=None):
        self.out = tempfile.TemporaryFile()
        self.err = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(command, cwd=cwd, env=env, stdin=subprocess.DEVNULL, stdout=self.out,
                                     stderr=self.err, start_new_session=True, preexec_fn=preexec_fn)

    def alive(self):
        return self.proc.poll() is None

    def stdout(self):
        self.out.seek(0)
        return self.out.read()

    def stderr(self):
        self.err.seek(0)
        return self.err.read()

    def stop(self):
        if self.alive():
            self.proc.kill()
        self.proc.wait(timeout=10)
        self.out.close()
        self.err.close()


class XvfbServer:
    """A private Xvfb. Its number comes from the server itself, so that displays never collide, and
    it must answer with the screen asked for before anything runs on it."""

    def __init__(self, screen, extra_args=()):
        self.screen = screen
        self.log = tempfile.TemporaryFile()
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{screen[0]}x{screen[1]}x24",
             "-nolisten", "tcp", "-noreset", *extra_args],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            start_new_session=True)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 15
        try:
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                part = os.read(read_end, 16) if ready else b""
                if not part:
                    self.fail_to_start("Xvfb did not report its display" if ready else
                                       "Xvfb did not report its display within 15 s")
                number += part
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.env = {k: v for k, v in os.environ.items()
                    if k not in ("WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY")}
        self.env["DISPLAY"] = self.display
        # The server answers, and it is the one asked for.
        answer = self.run("xdotool", "getdisplaygeometry", check=False)
        if answer.stdout.split() != [str(screen[0]).encode(), str(screen[1]).encode()]:
            self.fail_to_start(f"the X server on {self.display} does not answer as asked: {answer}")

    @classmethod
    def started(cls, *args, **options):
        """A server that came up, tried again when a loaded machine failed the start."""
        for attempt in range(1, START_ATTEMPTS + 1):
            try:
                return cls(*args, **options)
            except ServerStartError as failure:
                if attempt == START_ATTEMPTS:
                    raise
                print(f"attempt {attempt}: {failure}", file=sys.stderr)

    def fail_to_start(self, what):
        log = self.server_log()
        self.close()
        raise ServerStartError(f"{what}; the X server said: {log[-2000:]!r}")

    def server_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")

    def close(self):
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait(timeout=10)
        self.log.close()

    def run(self, *command, check=True):
        """Runs an X client on this display; a connection the loaded server refused is tried again."""
        for _ in range(START_ATTEMPTS):
            result = subprocess.run(command, env=self.env, capture_output=True, timeout=CLIENT_TIMEOUT)
            if result.returncode == 0 or not refused_display(result.stderr):
                break
        if check and result.returncode != 0:
            raise AssertionError(f"{command} failed ({result.returncode}): "
                                 f"{result.stderr.decode(errors='replace')}")
        return result

    def visible_windows(self, pattern):
        """The ids of the mapped windows whose title matches the pattern."""
        result = self.run("xdotool", "search", "--onlyvisible", "--name", pattern, check=False)
        return [int(w) for w in result.stdout.split()]

    def windows_named(self, pattern):
        """The ids of the windows, mapped or not, whose title matches the pattern."""
        result = self.run("xdotool", "search", "--name", pattern, check=False)
        return [int(w) for w in result.stdout.split()]

    def game_window(self, seen=None, visible=True):
        """The one window titled Ufo (mapped, unless visible is false), or None while there is not
        exactly one; seen, when given, is told what there was instead."""
        windows = self.visible_windows(GAME_TITLE) if visible else self.windows_named(GAME_TITLE)
        if len(windows) == 1:
            return windows[0]
        if seen is not None:
            seen.append(f"{len(windows)} {'visible ' if visible else ''}windows titled Ufo")
        return None

    def point_at(self, window):
        """Moves the pointer into the window: with nobody managing focus, keys go where it is."""
        geometry = self.run("xdotool", "getwindowgeometry", "--shell", str(window)).stdout.decode()
        place = dict(line.split("=", 1) for line in geometry.split())
        self.run("xdotool", "mousemove", str(int(place["X"]) + int(place["WIDTH"]) // 2),
                 str(int(place["Y"]) + int(place["HEIGHT"]) // 2))
