"""Starts the installed game as a player does, on a private virtual X server: from a folder without
its files, from the menu entry's command, and from a folder with the player's own palette. Each
time the start prompt must show in the palette's exact colours, and Esc in flight must end the game
with 0. Run as root, it also locks the data folder and starts the game as another user, who must be
told which folder could not be read and why.

Usage: UFO_GAME_FACTS=<build>/game-facts.json installed_game.py --game /usr/games/ufo --desktop <entry>
         --data <data folder>
"""

import argparse
import os
import pwd
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from support.game_files import GameFiles  # noqa: E402
from support.screen import PROMPT, PROMPT_AT, SKY, WHITE, Picture, showing_prompt, window_shot  # noqa: E402
from support.waiting import wait_for  # noqa: E402
from support.xserver import START_ATTEMPTS, GameProcess, ServerStartError, XvfbServer  # noqa: E402

SCREEN_W, SCREEN_H = 1280, 1024

ARGS = None  # set by main()


class Game(GameProcess):
    def __init__(self, display, command, folder):
        super().__init__(command, folder, display.env)

    def said(self):
        return f"stdout {self.stdout()!r}, stderr {self.stderr()!r}"


class InstalledGame(unittest.TestCase):
    def play(self, command, folder, palette):
        """Starts the game, checks its start screen against the palette, starts the flight and ends
        it with Esc."""
        files = GameFiles(ARGS.data, palette=palette)
        for attempt in range(1, START_ATTEMPTS + 1):
            display = XvfbServer.started((SCREEN_W, SCREEN_H))
            self.addCleanup(display.close)
            game = Game(display, command, folder)
            self.addCleanup(game.stop)
            try:
                window, picture = self.wait_prompt(files, display, game)
            except ServerStartError as failure:
                print(f"attempt {attempt}: {failure}", file=sys.stderr)
                continue
            break
        else:
            self.fail(f"the game did not start in {START_ATTEMPTS} attempts")

        self.assertEqual(picture.unknown, 0, "pixels on the screen whose colour is not the palette's")
        lit, _ = files.font.text_pixels(PROMPT, *PROMPT_AT)
        x0, y0 = PROMPT_AT
        wrong = [(x, y) for y in range(y0 - 4, y0 + 12) for x in range(x0 - 4, x0 + 8 * len(PROMPT) + 4)
                 if picture.at(x, y) != (WHITE if (x, y) in lit else SKY)]
        self.assertEqual(wrong, [], "pixels of the prompt and the sky around it that differ")

        # Esc at the prompt would only start the flight: a key starts it, Esc in flight ends it.
        display.run("xdotool", "key", "space")
        seen = []

        def gone():
            later = Picture.found(files, window_shot(display, window))
            seen.append(later and f"{later.unknown} pixels not in the palette, prompt {later.shows_prompt()}")
            return later and later.unknown == 0 and not later.shows_prompt()

        wait_for(gone, 10, "the prompt to go", seen)
        display.run("xdotool", "key", "Escape")
        try:
            code = game.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.fail("the game did not end on Esc")
        self.assertEqual(code, 0, game.said())
        return picture

    def wait_prompt(self, files, display, game):
        seen = []

        def shown():
            try:
                return look()
            except AssertionError:
                # A window that goes while the screen is read fails the screenshot; say why it went.
                if game.alive():
                    raise
                return look()

        def look():
            if not game.alive():
                if game.proc.returncode == 1 and b"display" in game.stderr():
                    # The display refused the game's connection: a fault of the machine's load.
                    raise ServerStartError(f"the game could not open its display: {game.said()}")
                raise AssertionError(f"the game ended early with {game.proc.returncode}: {game.said()}")
            window = display.game_window(seen)
            if window is None:
                return None
            picture = showing_prompt(Picture.found(files, window_shot(display, window)), seen)
            return picture and (window, picture)

        window, picture = wait_for(shown, 20, "the game's window and prompt", seen)
        display.point_at(window)
        return window, picture

    def empty_folder(self):
        folder = tempfile.mkdtemp(prefix="ufo_player_")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        return folder

    def test_from_a_folder_without_its_files_the_installed_files_are_read(self):
        self.play([ARGS.game], self.empty_folder(), os.path.join(ARGS.data, "Ufo.pal"))

    def test_the_menu_entrys_command_starts_the_game(self):
        with open(ARGS.desktop, encoding="utf-8") as entry:
            lines = entry.read().splitlines()
        execs = [line.split("=", 1)[1] for line in lines if line.startswith("Exec=")]
        self.assertEqual(len(execs), 1, "the entry has one command")
        # A menu fills in or drops the field codes; this entry should need none.
        command = [word for word in shlex.split(execs[0]) if not re.fullmatch(r"%[fFuUdDnNickvm]", word)]
        self.assertTrue(command, "the command is empty")
        # A menu starts programs from the home folder, which holds no game files.
        self.play(command, self.empty_folder(), os.path.join(ARGS.data, "Ufo.pal"))

    def test_the_players_own_palette_in_the_current_folder_wins(self):
        folder = self.empty_folder()
        for name in os.listdir(ARGS.data):
            shutil.copy(os.path.join(ARGS.data, name), folder)
        # Spelled as the game finds it only regardless of case, with a sky of its own.
        with open(os.path.join(folder, "Ufo.pal"), "rb") as source:
            palette = bytearray(source.read())
        os.remove(os.path.join(folder, "Ufo.pal"))
        sky = bytes((63 - palette[3 * SKY], 63 - palette[3 * SKY + 1], 63 - palette[3 * SKY + 2]))
        palette[3 * SKY:3 * SKY + 3] = sky
        own = os.path.join(folder, "UFO.PAL")
        with open(own, "wb") as out:
            out.write(palette)
        picture = self.play([ARGS.game], folder, own)
        self.assertNotEqual(picture.files.palette[SKY], GameFiles(ARGS.data).palette[SKY])

    @unittest.skipUnless(os.geteuid() == 0, "needs root, to lock the data folder and play as another user")
    def test_a_data_folder_the_player_may_not_read_is_named_with_its_error(self):
        player = pwd.getpwnam("nobody")
        folder = self.empty_folder()
        os.chown(folder, player.pw_uid, player.pw_gid)
        mode = os.stat(ARGS.data).st_mode
        os.chmod(ARGS.data, 0o700)
        self.addCleanup(os.chmod, ARGS.data, mode)

        def become_player():
            os.setgroups([])
            os.setgid(player.pw_gid)
            os.setuid(player.pw_uid)

        for attempt in range(1, START_ATTEMPTS + 1):
            display = XvfbServer.started((SCREEN_W, SCREEN_H))
            self.addCleanup(display.close)
            env = dict(display.env, HOME=folder)
            game = GameProcess([ARGS.game], folder, env, preexec_fn=become_player)
            self.addCleanup(game.stop)
            try:
                code = game.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.fail("the game did not end")
            said = f"stdout {game.stdout()!r}, stderr {game.stderr()!r}"
            if code == 1 and b"display" in game.stderr():
                print(f"attempt {attempt}: the game could not open its display: {said}", file=sys.stderr)
                continue
            break
        else:
            self.fail(f"the game did not start in {START_ATTEMPTS} attempts")
        # The palette's open, with the reason the folder gave, naming the folder as installed.
        self.assertEqual(code, 13, said)
        self.assertEqual(game.stdout(), b"Runtime error 013 at 0100:002B.\r\n", said)
        folder_named = os.path.normpath(ARGS.data)
        self.assertIn(f"ufo: Ufo.pal: cannot open: not in the current directory {os.path.realpath(folder)}, "
                      f"and the game's data folder "
                      f"{folder_named} cannot be read: Permission denied (error 13)".encode(), game.stderr(), said)


def main():
    global ARGS
    parser = argparse.ArgumentParser(add_help=False)
    for option in ("--game", "--desktop", "--data"):
        parser.add_argument(option, required=True)
    ARGS, rest = parser.parse_known_args()
    # Stopped from outside, the running test still ends its game and its server, and no other starts.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(143))
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, failfast=True)


if __name__ == "__main__":
    main()
