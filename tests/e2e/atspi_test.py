# SPDX-License-Identifier: MIT
"""What a screen reader hears: the editor on a private Xvfb, its accessible tree read over AT-SPI
(pyatspi) on the private D-Bus session this runs in. Prints the tree; checks the nine palette
buttons' names, the scroll bars' names, that the selected tile's number is labelled by its heading,
that only the selected one is checked, after a click and after a press through
AT-SPI's own action, that a change of the check is announced, that the focus is reported, and
that the map view is a named canvas.
Usage: dbus-run-session -- atspi_test.py EDITOR (Debian's python3, for its pyatspi)."""

import subprocess
import sys

import pyatspi
from gi.repository import GLib

from harness import PATTERN, WAIT_SECONDS, Failure, Session, check, run, wait_until

TILE_NAMES = ["sand", "grass", "house", "road, left to right", "road, T-junction down", "road, T-junction up",
              "road, top to bottom", "water", "boat"]
APP_NAME = "Tile Map Editor"  # the display name, not the application id


def turn_accessibility_on():
    """What a screen reader does when it starts: applications then serve their tree."""
    subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                    "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                    "variant:boolean:true"], check=True, capture_output=True, timeout=WAIT_SECONDS)


def children(node):
    return [node.getChildAtIndex(i) for i in range(node.childCount)]


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def describe(node):
    states = node.getState()
    if node.getRole() == pyatspi.ROLE_CANVAS:
        return f"{node.getRoleName()} {node.name!r}: {node.description}"
    flags = [name for name, state in (("checked", pyatspi.STATE_CHECKED), ("focused", pyatspi.STATE_FOCUSED))
             if states.contains(state)]
    return f"{node.getRoleName()} {node.name!r}" + (f" [{', '.join(flags)}]" if flags else "")


def related(node, kind):
    """The names of the objects the node has a relation of that kind to."""
    return [relation.getTarget(i).name for relation in node.getRelationSet() if relation.getRelationType() == kind
            for i in range(relation.getNTargets())]


def print_tree(node, depth=0):
    print("  " * depth + describe(node))
    for child in children(node):
        print_tree(child, depth + 1)


def editor_app():
    desktop = pyatspi.Registry.getDesktop(0)
    found = [app for app in children(desktop) if app is not None and app.name == APP_NAME]
    if not found:
        return None
    app = found[0]
    frames = {frame.name for frame in children(app)}
    return app if {"Form1", "Form2"} <= frames else None


def tile_buttons(app):
    palette = next(frame for frame in children(app) if frame.name == "Form2")
    buttons = [node for node in descendants(palette) if node.name in TILE_NAMES]
    return sorted(buttons, key=lambda button: TILE_NAMES.index(button.name))


def checked_tiles(app):
    return [TILE_NAMES.index(b.name) for b in tile_buttons(app) if b.getState().contains(pyatspi.STATE_CHECKED)]


class CheckedChanges:
    """The tile buttons whose checked state the bridge announced as changed, as a screen reader
    is told of them: AT-SPI events, delivered through this process's main loop."""

    def __init__(self):
        self.tiles = set()
        pyatspi.Registry.registerEventListener(self._heard, "object:state-changed:checked")

    def _heard(self, event):
        if event.source is not None and event.source.name in TILE_NAMES:
            self.tiles.add(TILE_NAMES.index(event.source.name))

    def heard(self, tiles):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        return tiles <= self.tiles


def expect_checked(app, tile, how):
    try:
        wait_until(f"only tile {tile} checked", lambda: checked_tiles(app) == [tile])
    except Failure:
        raise Failure(f"after {how}, the checked buttons are {checked_tiles(app)}, not [{tile}]") from None


def screen_reader(executable):
    turn_accessibility_on()
    with Session(executable, PATTERN) as session:
        session.arrange()
        app = wait_until("the editor on the accessibility bus", editor_app)
        print("The accessible tree at start:")
        print_tree(app)

        names = [button.name for button in tile_buttons(app)]
        check(names == TILE_NAMES, f"the palette buttons are named {names}")
        check(checked_tiles(app) == [0], f"at start the checked buttons are {checked_tiles(app)}")
        canvases = [node for node in descendants(app) if node.getRole() == pyatspi.ROLE_CANVAS]
        check([node.name for node in canvases] == ["Tile map"], f"the canvases are {[n.name for n in canvases]}")

        bars = sorted(node.name for node in descendants(app) if node.getRole() == pyatspi.ROLE_SCROLL_BAR)
        check(bars == ["Horizontal scroll bar", "Vertical scroll bar"], f"the scroll bars are named {bars}")
        palette = next(frame for frame in children(app) if frame.name == "Form2")
        texts = {node.name: node for node in descendants(palette) if node.name in ("0", "Selected Tile Index")}
        check(len(texts) == 2, f"the palette's labels are {sorted(texts)}")
        number, heading = texts["0"], texts["Selected Tile Index"]
        check(related(number, pyatspi.RELATION_LABELLED_BY) == ["Selected Tile Index"],
              f"the selected tile's number is labelled by {related(number, pyatspi.RELATION_LABELLED_BY)}")
        check(related(heading, pyatspi.RELATION_LABEL_FOR) == ["0"],
              f"\"Selected Tile Index\" is the label for {related(heading, pyatspi.RELATION_LABEL_FOR)}")

        changes = CheckedChanges()
        session.choose_tile(7)
        expect_checked(app, 7, "a click on water")
        wait_until("the change of sand and water to be announced", lambda: changes.heard({0, 7}))
        water = tile_buttons(app)[7]
        wait_until("the clicked button to report the focus", lambda: water.getState().contains(pyatspi.STATE_FOCUSED))

        house = tile_buttons(app)[2].queryAction()
        actions = [house.getName(i) for i in range(house.nActions)]
        check("Press" in actions, f"the house button offers {actions}, no Press")
        house.doAction(actions.index("Press"))
        expect_checked(app, 2, "pressing the house through AT-SPI")

        print("The palette after a click on water and a press of the house:")
        print_tree(next(frame for frame in children(app) if frame.name == "Form2"))


if __name__ == "__main__":
    sys.exit(run({"screen-reader": screen_reader}, sys.argv[1:]))
