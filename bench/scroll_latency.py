#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Scrolling, seen from outside: the map window against a bare scroller of the same size, ranges
and step (bench/scroll_bare*.cpp), both on one private Xvfb. Each round gives every program, in
turn, a click on its vertical bar's down and up arrows and a drag of its scroll box 100 pixels down
and back, through XTEST, and times each from the input to the first grab of the screen in which a
column of the view has changed (grabs back to back, each one request). The first click of a round
comes right after the other program was used, and is counted apart (activation). Ratios are the
median over the rounds of each round's editor / bare ratio.

    bench/scroll_latency.py [--wine] [--wm openbox] [--rounds N] [--quick] [BUILD_DIR]

BUILD_DIR defaults to build/ (build-win64/ with --wine, whose prefix tools/windows-tests.sh made).
--quick: two rounds, no verdicts (the test command's smoke run)."""

import argparse
import subprocess
import os
import statistics
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "e2e"))

from harness import CLIENT_HEIGHT, CLIENT_WIDTH, PATTERN, Failure, Session, XClient, stop, wait_until  # noqa: E402

TIMEOUT = 2.0  # seconds an action may take to show before the round fails
SETTLE = 0.15  # seconds left after each action, so that the next starts from a still window
DRAG = 100  # pixels the scroll box is dragged
BAR_MIDDLE = 7  # pixels into a bar from its inner edge: inside the bar at any usual width
# Targets, editor / bare: (arrow, drag) on each backend.
TARGETS = {"wine": (0.7, 0.4), "linux": (1.0, 1.0)}


class Program:
    def __init__(self, session, window, title):
        self.session, self.window, self.title = session, window, title
        self.left, self.top = session.client_to_screen(window, 0, 0)
        self.bar_x = self.left + CLIENT_WIDTH + BAR_MIDDLE
        self.column = (self.left + 100, self.top, 1, CLIENT_HEIGHT)
        self.samples = {"first click": [], "arrow": [], "drag": []}


def timed(client, program, action):
    """Seconds from the input that action sends to the first screen in which the view's column
    differs from what it showed before."""
    before = client.grab(*program.column)
    start = time.perf_counter()
    action()
    client.sync()
    while True:
        now = client.grab(*program.column)
        elapsed = time.perf_counter() - start
        if now != before:
            return elapsed
        if elapsed > TIMEOUT:
            raise Failure(f"{program.title}: the view did not move within {TIMEOUT} s")


def click_arrow(client, program, down):
    y = program.top + CLIENT_HEIGHT - BAR_MIDDLE if down else program.top + BAR_MIDDLE
    client.move(program.bar_x, y)
    client.sync()
    time.sleep(SETTLE)
    seconds = timed(client, program, lambda: client.button(True))
    client.button(False)
    client.sync()
    time.sleep(SETTLE)
    return seconds


def drag_box(client, program):
    """Down and back: two samples."""
    y = program.top + 45  # in the box at the top of the bar, below the arrow
    client.move(program.bar_x, y)
    client.button(True)
    client.sync()
    time.sleep(SETTLE)
    samples = [timed(client, program, lambda: client.move(program.bar_x, y + DRAG))]
    time.sleep(SETTLE)
    samples.append(timed(client, program, lambda: client.move(program.bar_x, y)))
    client.button(False)
    client.sync()
    time.sleep(SETTLE)
    return samples


def round_of(client, program):
    program.samples["first click"].append(click_arrow(client, program, down=True))
    arrows = [click_arrow(client, program, down=False), click_arrow(client, program, down=True),
              click_arrow(client, program, down=False)]
    program.samples["arrow"].append(statistics.median(arrows))
    program.samples["drag"].append(statistics.median(drag_box(client, program)))


def start_bare(session, executable):
    env = session.environment()
    args = (["wine"] if session.wine else []) + [str(executable)]

    return subprocess.Popen(args, cwd=session.root, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def find(session, title, process):
    def shown():
        if process.poll() is not None:
            raise Failure(f"{title} ended (status {process.returncode})")
        windows = session.windows(title)
        return windows[0] if len(windows) == 1 else None

    window = wait_until(f"the window {title!r}", shown)
    session.titles[window] = title
    return window


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", nargs="?", type=Path)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--wm")
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--quick", action="store_true")
    parser.add_argument("--editor", type=Path, help="another build of the editor, to compare")
    options = parser.parse_args()
    build = options.build or ROOT / ("build-win64" if options.wine else "build")
    rounds = 2 if options.quick else options.rounds
    if options.wine:
        editor, bare = build / "tilemap-editor.exe", build / "bench" / "scroll_bare_win32.exe"
        os.environ.setdefault("TILEMAP_WINEPREFIX", str(build / "wineprefix"))
        os.environ.setdefault("TILEMAP_CLIENT_ORIGIN", str(build / "tests" / "win32" / "clientorigin.exe"))
    else:
        editor, bare = build / "tilemap-editor", build / "bench" / "scroll_bare"
    editor = options.editor or editor
    bare_process = None
    with Session(editor, PATTERN, wm=options.wm) as session:
        try:
            mapw = session.window("Form1")
            palette = session.window("Form2")
            bare_process = start_bare(session, bare)
            barew = find(session, "Bare scroller", bare_process)
            session.move_window(mapw, 0, 0)
            session.move_window(barew, 0, 520)
            session.move_window(palette, 700, 0)
            programs = [Program(session, mapw, "editor"), Program(session, barew, "bare")]
            with XClient(session.display) as client:
                for number in range(rounds):
                    order = programs if number % 2 == 0 else programs[::-1]
                    for program in order:
                        round_of(client, program)
        finally:
            stop(bare_process)
    backend = "wine" if options.wine else "linux"
    editor_program, bare_program = programs
    print(f"== scrolling, {backend}{', ' + options.wm if options.wm else ', no window manager'}, "
          f"{rounds} rounds (medians, ms)")
    for kind, target in (("arrow", TARGETS[backend][0]), ("drag", TARGETS[backend][1]), ("first click", None)):
        ours, theirs = editor_program.samples[kind], bare_program.samples[kind]
        ratio = statistics.median(a / b for a, b in zip(ours, theirs))
        verdict = "" if target is None or options.quick else (" PASS" if ratio <= target else " MISS")
        aim = f" (target {target})" if target is not None else ""
        print(f"  {kind:12s} editor {statistics.median(ours) * 1000:6.1f}  bare {statistics.median(theirs) * 1000:6.1f}"
              f"  ratio {ratio:.2f}{aim}{verdict}")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print(f"scroll_latency.py: {failure}", file=sys.stderr)
        sys.exit(1)
