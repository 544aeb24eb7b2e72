# SPDX-License-Identifier: MIT
"""The editor on Wayland, under a private headless weston: it starts, both windows come up with
a buffer on screen, and the palette is the map window's child (xdg_toplevel.set_parent), read from
the client's protocol log (WAYLAND_DEBUG). Usage: wayland_e2e.py EDITOR.

Skips (status 77) only when weston cannot start on this machine."""

import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from harness import (Failure, _die_with_parent, map_text, pattern_map, start_weston, stop, wait_until,
                     wayland_environment)

SKIP = 77

# Requests the client sent ("-> object@id.request(arguments)"), events it received (no arrow).
REQUEST = re.compile(r"->\s*(\w+)@(\d+)\.(\w+)\((.*)\)\s*$")
EVENT = re.compile(r"\]\s+(\w+)@(\d+)\.(\w+)\((.*)\)\s*$")


def parse(log):
    """The toplevels the client made: title, surface id, whether a buffer was committed after the
    first configure was acknowledged, and the parent named by set_parent."""
    surface_of_xdg = {}
    xdg_of_toplevel = {}
    toplevels = {}
    acked, shown = set(), set()
    attached = {}
    for line in log.splitlines():
        request = REQUEST.search(line)
        if request:
            interface, number, name, arguments = request.groups()
            if interface == "xdg_wm_base" and name == "get_xdg_surface":
                ids = re.findall(r"(\w+)@(\d+)", arguments)
                surface_of_xdg[ids[0][1]] = ids[1][1]
            elif interface == "xdg_surface" and name == "get_toplevel":
                toplevel = re.search(r"xdg_toplevel@(\d+)", arguments).group(1)
                xdg_of_toplevel[toplevel] = number
                toplevels[toplevel] = {"title": None, "parent": None}
            elif interface == "xdg_toplevel" and number in toplevels:
                if name == "set_title":
                    toplevels[number]["title"] = arguments.strip('"')
                elif name == "set_parent":
                    parent = re.search(r"xdg_toplevel@(\d+)", arguments)
                    toplevels[number]["parent"] = parent.group(1) if parent else None
            elif interface == "xdg_surface" and name == "ack_configure":
                acked.add(number)
            elif interface == "wl_surface" and name == "attach":
                attached[number] = "wl_buffer@" in arguments
            elif interface == "wl_surface" and name == "commit" and attached.get(number):
                for xdg, surface in surface_of_xdg.items():
                    if surface == number and xdg in acked:
                        shown.add(xdg)
    for number, toplevel in toplevels.items():
        toplevel["shown"] = xdg_of_toplevel[number] in shown
    return toplevels


def smoke(executable):
    root = Path(tempfile.mkdtemp(prefix="tilemap-wayland-"))
    weston = editor = None
    try:
        weston, problem = start_weston(root)
        if weston is None:
            print(f"SKIPPED: the Wayland test needs a compositor: {problem}")
            return SKIP
        folder = root / "program"
        folder.mkdir()
        program = folder / "tilemap-editor"
        shutil.copy2(executable, program)
        (folder / "MyMap.txt").write_text(map_text(pattern_map()), newline="")
        log_path = root / "client.log"
        editor = subprocess.Popen([str(program)], cwd=root, env=wayland_environment(root), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=open(log_path, "wb"), preexec_fn=_die_with_parent)

        def both_shown():
            if editor.poll() is not None:
                raise Failure(f"the editor ended (status {editor.returncode}):\n"
                              + log_path.read_text(errors="replace")[-3000:])
            toplevels = parse(log_path.read_text(errors="replace"))
            by_title = {toplevel["title"]: (number, toplevel) for number, toplevel in toplevels.items()}
            if all(title in by_title and by_title[title][1]["shown"] for title in ("Form1", "Form2")):
                return by_title
            return None

        try:
            by_title = wait_until("both windows to come up on Wayland", both_shown)
        except Failure as failure:
            toplevels = parse(log_path.read_text(errors="replace"))
            raise Failure(f"{failure}; toplevels seen: {toplevels}") from None
        map_number, _ = by_title["Form1"]
        _, palette = by_title["Form2"]
        if palette["parent"] != map_number:
            raise Failure(f"the palette's parent is {palette['parent']}, not the map window's toplevel {map_number}")
        if editor.poll() is not None:
            raise Failure(f"the editor ended (status {editor.returncode})")
        return 0
    finally:
        stop(editor)
        stop(weston)
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} EDITOR", file=sys.stderr)
        sys.exit(2)
    try:
        status = smoke(sys.argv[1])
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        sys.exit(1)
    if status == 0:
        print("passed")
    sys.exit(status)
