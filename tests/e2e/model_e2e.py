# SPDX-License-Identifier: MIT
"""A model run through the real program: the model's script (tests/model/script.cpp, the same
generator as the runs through the test driver) of pointer moves, presses and releases of the three
buttons, palette clicks, arrow clicks, wheel notches and resizes, taken with real X input on a
private Xvfb with no window manager; after every action the map window's client area on the screen
must show what the model says (the tiles of its cells at its offsets, for its client size).

Usage: model_e2e.py EDITOR SCRIPT [SEED [ACTIONS]]. SCRIPT is model_script (model_script.exe under
Wine, for the Windows program). TILEMAP_RANDOM_SEED and TILEMAP_RANDOM_ACTIONS pick the seed and
the number of actions as for the other model runs."""

import json
import os
import random
import subprocess
import sys

from harness import CLIENT_HEIGHT, CLIENT_WIDTH, PATTERN, TILE, Failure, Session, check, palette_button, wine_loader

# Where the map window's client area starts on the screen: room left of and above it for moves
# to negative client positions.
LEFT, TOP = 150, 150
# X's pointer buttons for the model's Left, Right and Middle, and the wheel's: up, down, left,
# right.
BUTTONS = {0: 1, 1: 3, 2: 2}


def script(program, seed, actions):
    command = [program, str(seed), str(actions)]
    if program.endswith(".exe"):
        command.insert(0, wine_loader(program))
    done = subprocess.run(command, capture_output=True, text=True, timeout=120,
                          env=os.environ | {"WINEDEBUG": "-all"}, stdin=subprocess.DEVNULL)
    check(done.returncode == 0, f"the script failed: {done.stderr}")
    return [json.loads(line) for line in done.stdout.splitlines()]


def run(executable, program, seed, actions):
    steps = script(program, seed, actions)
    # Room for the largest window the script makes, the palette beside it.
    with Session(executable, PATTERN, screen=(LEFT + 1000 + 60 + 160, TOP + 1000 + 60)) as session:
        mapw, palette = session.arrange()
        session.move_window(mapw, LEFT, TOP)
        left, top, width, height = session.geometry(mapw)
        session.move_window(palette, LEFT + 1000 + 60, 0)
        # The scroll bars lie right of and below the client area, inside the X window (Qt) or
        # inside the frame Wine draws (the client offset says where the client starts).
        client_left, client_top = session.client_to_screen(mapw, 0, 0)
        extra_width, extra_height = width - CLIENT_WIDTH, height - CLIENT_HEIGHT
        bar = extra_width - 2 * (client_left - left)
        check(bar > 0, "the map window has no scroll bar beside its client area")
        client = [CLIENT_WIDTH, CLIENT_HEIGHT]
        pointer = [1, 1]
        session.pointer_to(mapw, *pointer)
        held = set()
        for number, step in enumerate(steps, 1):
            kind, a, b = step["do"], step["a"], step["b"]
            if kind in ("Move", "Return"):
                pointer = [a, b]
                session.xdotool("mousemove", client_left + a, client_top + b)
            elif kind == "Press":
                session.xdotool("mousedown", BUTTONS[a])
                held.add(a)
            elif kind == "Release":
                session.xdotool("mouseup", BUTTONS[a])
                held.discard(a)
            elif kind == "Click":
                x, y = palette_button(a)
                session.click_at(palette, x + 28, y + 24)
            elif kind == "Arrow":
                w, h = client
                forward = b != 0
                if a:  # the horizontal bar's arrows, at its two ends
                    at = (w - bar // 2 if forward else bar // 2, h + bar // 2)
                else:
                    at = (w + bar // 2, h - bar // 2 if forward else bar // 2)
                session.click_at(mapw, *at)
            elif kind == "Wheel":
                button = {0: 4 if b > 0 else 5, 1: 4 if b > 0 else 5, 2: 6 if b > 0 else 7}[a]
                if a == 1:
                    session.xdotool("keydown", "shift")
                session.xdotool("click", "--repeat", str(abs(b)), "--delay", "30", str(button))
                if a == 1:
                    session.xdotool("keyup", "shift")
            elif kind == "Resize":
                client = [a, b]
                session.resize_window(mapw, a + extra_width, b + extra_height)
            else:
                raise Failure(f"the script has an action this run cannot take: {step}")
            cells = [[ord(c) - 64 for c in row] for row in step["rows"]]
            try:
                session.expect_view(cells, step["scrollX"], step["scrollY"], width=step["width"], height=step["height"])
            except Failure as failure:
                raise Failure(f"seed {seed}, after action {number} ({kind} {a} {b}): {failure}") from None
        print(f"model run through the program: seed {seed}, {len(steps)} actions checked")


def main(argv):
    if len(argv) not in (2, 3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    seed = int(argv[2]) if len(argv) > 2 else int(os.environ.get("TILEMAP_RANDOM_SEED") or random.randrange(2**32))
    actions = int(argv[3]) if len(argv) > 3 else int(os.environ.get("TILEMAP_RANDOM_ACTIONS") or 30)
    print(f"model run through the program: seed {seed}")
    try:
        run(argv[0], argv[1], seed, actions)
    except Failure as failure:
        print(f"FAILED: {failure} (replay: TILEMAP_RANDOM_SEED={seed} TILEMAP_RANDOM_ACTIONS={actions})",
              file=sys.stderr)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
