#!/usr/bin/env python3
"""The exe under Wine beside the least a Windows program does (bench/win32_reference.cpp: a DIB
shown every 10 ms), and beside the same program that also opens, reads whole and closes the game's
three flame pictures every frame, as the game must: the CPU and the wake-ups in flight, the craft
kept aloft with its thrusters (window_bench.exe fly), and the wake-ups while the game waits at its
start prompt. The game and the references take turns, three rounds; the figures that decide are
the medians of the rounds.

  wine_bench.py --dist build-windows/dist --bench-dir build-windows/bench [--seconds 5] [--rounds 3]
                [--frames 2000]

A wake-up is a voluntary switch of one of the process's threads (a sleep or a wait it came back
from); wineserver, which answers the process's calls into Wine's server (each one a wake-up of
the caller and of the server), is given beside it.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests"))
from support.waiting import wait_for  # noqa: E402
from support.wine import WinePrefix  # noqa: E402
from support.xserver import GameProcess, XvfbServer  # noqa: E402

def tasks(pid):
    try:
        return os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return []


def process_figures(pid):
    """The CPU seconds of all the process's threads, as the scheduler counts them (finer than the
    clock ticks of /proc/PID/stat, a few dozen of which a process this idle takes in 5 s), and
    their voluntary switches."""
    cpu = 0.0
    switches = 0
    for task in tasks(pid):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as schedstat:
                cpu += int(schedstat.read().split()[0]) / 1e9
            with open(f"/proc/{pid}/task/{task}/status") as status:
                for line in status:
                    if line.startswith("voluntary_ctxt_switches:"):
                        switches += int(line.split()[1])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return cpu, switches


def wineserver_pid(prefix):
    """The wineserver of the prefix: the only one whose WINEPREFIX is this prefix's. The server
    runs as wineserver, or as wineserver64 or wineserver32 where both kinds are installed."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as comm:
                if not comm.read().strip().startswith("wineserver"):
                    continue
            with open(f"/proc/{entry}/environ", "rb") as environ:
                if f"WINEPREFIX={prefix}".encode() in environ.read().split(b"\0"):
                    return int(entry)
        except (FileNotFoundError, PermissionError, ProcessLookupError):
            pass
    return None


def measure(session, command, title, seconds, settle=2.0):
    """Starts the command, waits for its window, and gives its CPU (% of a core), its wake-ups a
    second, and the same with wineserver's, over the given seconds."""
    xvfb, wine, folder = session
    game = GameProcess(["wine", *command], folder, wine.env)
    try:
        wait_for(lambda: xvfb.visible_windows(title), 60, f"the window {title}")
        time.sleep(settle)  # the first picture and whatever start-up work there is
        # The process that wine became runs the program; its pid stays the launcher's.
        pid = game.proc.pid
        server = wineserver_pid(wine.env["WINEPREFIX"])
        if server is None:
            raise SystemExit("wine_bench: no wineserver of the prefix found to measure")
        cpu0, wakes0 = process_figures(pid)
        scpu0, swakes0 = process_figures(server)
        start = time.monotonic()
        time.sleep(seconds)
        wall = time.monotonic() - start
        cpu1, wakes1 = process_figures(pid)
        scpu1, swakes1 = process_figures(server)
        return {
            "cpu": 100 * (cpu1 - cpu0) / wall,
            "wakes": (wakes1 - wakes0) / wall,
            "cpu_server": 100 * (cpu1 - cpu0 + scpu1 - scpu0) / wall,
            "wakes_server": (wakes1 - wakes0 + swakes1 - swakes0) / wall,
        }
    finally:
        game.stop()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dist", required=True)
    parser.add_argument("--bench-dir", required=True)
    parser.add_argument("--seconds", type=float, default=5)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--frames", type=int, default=2000, help="flight frames whose period is measured")
    args = parser.parse_args()
    xvfb = XvfbServer.started((1280, 1024))
    scratch = tempfile.mkdtemp(prefix="ufo-wine-bench-")
    try:
        with WinePrefix(xvfb.env, os.path.join(scratch, "wine")) as wine:
            folder = os.path.join(scratch, "game")
            shutil.copytree(args.dist, folder)
            for name in ("window_bench.exe", "win32_reference.exe"):
                shutil.copy(os.path.join(args.bench_dir, name), folder)
            session = (xvfb, wine, folder)
            # The frame period and what the pauses did, measured inside the exe.
            period = subprocess.run(["wine", "window_bench.exe", "period", str(args.frames)], cwd=folder, env=wine.env,
                                    capture_output=True, text=True, timeout=600)
            for line in period.stdout.splitlines():
                if line.startswith(("frame period", "pause", "per pause")):
                    print(f"the exe under Wine, {args.frames} flight frames: {line}")
            rounds = []
            print(f"== under Wine ({subprocess.run(['wine', '--version'], capture_output=True, text=True).stdout.strip()}),"
                  f" {args.seconds:g} s each, {args.rounds} rounds; load average "
                  f"{open('/proc/loadavg').read().split()[0]}")
            for _ in range(args.rounds):
                game = measure(session, ["window_bench.exe", "fly"], "^Ufo$", args.seconds)
                reference = measure(session, ["win32_reference.exe"], "^Ufo reference$", args.seconds)
                files = measure(session, ["win32_reference.exe", "files"], "^Ufo reference$", args.seconds)
                prompt = measure(session, ["ufo.exe"], "^Ufo$", args.seconds)
                rounds.append((game, reference, files, prompt))
                print(f"in flight: the exe {game['cpu']:.1f} % of a core, {game['wakes']:.0f} wake-ups a second "
                      f"(with wineserver {game['cpu_server']:.1f} %, {game['wakes_server']:.0f}); the reference "
                      f"{reference['cpu']:.1f} %, {reference['wakes']:.0f} (with wineserver "
                      f"{reference['cpu_server']:.1f} %, {reference['wakes_server']:.0f}); the reference reading "
                      f"three files a frame {files['cpu']:.1f} %, {files['wakes']:.0f} (with wineserver "
                      f"{files['cpu_server']:.1f} %, {files['wakes_server']:.0f}); at the prompt "
                      f"{prompt['wakes']:.1f} wake-ups a second, {prompt['cpu']:.2f} %")

            def ratios(which):
                """The medians of the exe's figures over the reference's (0 the plain one, 1 the one
                that reads files): CPU, wake-ups, and both with wineserver's."""
                return [statistics.median([r[0][key] / r[1 + which][key] for r in rounds])
                        for key in ("cpu", "wakes", "cpu_server", "wakes_server")]

            cpu, wakes, cpu_s, wakes_s = ratios(0)
            prompt = statistics.median([r[3]["wakes"] for r in rounds])
            print(f"Wine in flight: the exe's CPU the reference's times {cpu:.2f} (with wineserver {cpu_s:.2f}), "
                  f"its wake-ups times {wakes:.2f} (with wineserver {wakes_s:.2f}); at the prompt "
                  f"{prompt:.1f} wake-ups a second (medians)")
            cpu, wakes, cpu_s, wakes_s = ratios(1)
            print(f"Wine in flight, against the reference that also reads three files a frame: the exe's CPU "
                  f"times {cpu:.2f} (with wineserver {cpu_s:.2f}), its wake-ups times {wakes:.2f} (with "
                  f"wineserver {wakes_s:.2f}) (medians)")
    finally:
        xvfb.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
