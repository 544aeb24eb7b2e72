# SPDX-License-Identifier: MIT
"""The editor under real window managers on a private Xvfb: how they stack, decorate, minimise and
close the palette and the notices. Usage: desktop_e2e.py EDITOR TEST."""

import array
import functools
import os
import subprocess
import sys
import time

from harness import (
    CELLS,
    CLIENT_HEIGHT,
    CLIENT_WIDTH,
    MAP_PIXELS,
    PATTERN,
    TILE,
    WAIT_SECONDS,
    Failure,
    Session,
    XClient,
    check,
    folder_contents,
    map_text,
    palette_button,
    pattern_map,
    run,
    tile_pictures,
    wait_until,
    wine_loader,
)

SETTLE = 0.5  # seconds for a window manager to act on what it was sent, before the order is read
NOTICE = "Tile Map Editor"


def expect_above(session, upper, lower, after):
    """Waits until the window manager stacks upper above lower; fails with the order it has."""
    time.sleep(SETTLE)
    order = []

    def above():
        order[:] = session.stacking()
        return upper in order and lower in order and order.index(upper) > order.index(lower)

    try:
        wait_until(f"{upper:#x} to be stacked above {lower:#x}", above, timeout=5)
    except Failure:
        raise Failure(f"after {after}: stacked bottom to top {[hex(window) for window in order]}, "
                      f"{upper:#x} should be above {lower:#x}") from None


def start(session):
    session.map_window = session.window("Form1")
    session.palette_window = session.window("Form2")
    return session.map_window, session.palette_window


def over_map(session):
    """Moves the palette onto the map window's client area, right of its first columns, so that
    covering it would show in the pixels."""
    mapw, palette = session.map_window, session.palette_window
    left, top, _, _ = session.geometry(mapw)
    before = session.geometry(palette)[:2]
    session.xdotool("windowmove", palette, left + 5 * TILE, top + TILE)
    wait_until("the palette to move", lambda: session.geometry(palette)[:2] != before)
    session.expect_palette()


def stacking(executable, wm):
    """The palette stays above the map window (in the window manager's order and on screen)
    through clicks into the active map window, a paint stroke, a scroll-bar click, resizing and
    maximising it."""
    with Session(executable, PATTERN, wm=wm) as session:
        mapw, palette = start(session)
        expect_above(session, palette, mapw, "start-up")
        over_map(session)
        session.activate(mapw)
        wait_until("the map window to take the focus", lambda: session.xdotool("getwindowfocus").split() == [str(mapw)])

        def click():
            session.click_at(mapw, *session.cell_centre(1, 1))
            session.click_at(mapw, *session.cell_centre(2, 8))

        def paint_stroke():
            session.pointer_to(mapw, *session.cell_centre(1, 2))
            session.press()
            for row in range(3, 8):
                session.pointer_to(mapw, *session.cell_centre(1, row))
            session.release()

        def scroll_bar():
            bar = session.geometry(mapw)[2] - CLIENT_WIDTH
            session.click_at(mapw, bar // 2 + bar, session.geometry(mapw)[3] - bar // 2)  # the trough
            session.click_at(mapw, bar // 2, session.geometry(mapw)[3] - bar // 2)  # left arrow

        def resize():
            session.resize_window(mapw, 900, 800)

        def maximise():
            session.maximise(mapw)
            wait_until("the map window to be maximised",
                       lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in session.atoms(mapw, "_NET_WM_STATE"))

        actions = [("clicks into the active map window", click), ("a paint stroke", paint_stroke),
                   ("a scroll-bar click", scroll_bar), ("resizing the map window", resize),
                   ("maximising the map window", maximise)]
        for name, action in actions:
            action()
            expect_above(session, palette, mapw, name)
            session.expect_palette()
        check("tilemap-editor:" not in session.stderr(), f"the editor reported an error:\n{session.stderr()}")


def tooltips_inactive(executable):
    """A tip shows while the map window is the active window, after a paint stroke there, as the
    system's tips do on Windows: no click on the palette first."""
    with Session(executable, PATTERN, wm="openbox") as session:
        mapw, palette = start(session)
        session.expect_palette()
        session.pointer_to(mapw, *session.cell_centre(1, 1))
        session.press()
        session.pointer_to(mapw, *session.cell_centre(1, 3))
        session.release()
        wait_until("the map window to be the active window", lambda: active_window(session) == mapw)
        x, y = palette_button(4)
        session.pointer_to(palette, x + 28, y + 24)
        session.pointer_to(palette, x + 29, y + 24)  # a move inside, as a resting hand makes
        px, py = session.client_to_screen(palette, x + 28, y + 24)
        wait_until("the tip of tile 4 with the map window active", lambda: session.tip_below(px, py))
        check(active_window(session) == mapw, "the palette took the activation")


def active_window(session):
    value = session.property("-root", "_NET_ACTIVE_WINDOW") or ""
    return int(value.split("#")[-1], 16) if "#" in value else None


def activation(executable, wm):
    """The map window is the active window once both windows are up, and stays so: showing the
    palette does not take the activation. Clicking a palette button still activates the palette."""
    with Session(executable, PATTERN, wm=wm) as session:
        mapw, palette = start(session)
        wait_until("the map window to be the active window", lambda: active_window(session) == mapw)
        seen = set()
        for _ in range(10):
            time.sleep(SETTLE / 5)
            seen.add(active_window(session))
        check(seen == {mapw}, f"active windows after start-up: {[hex(window or 0) for window in seen]}, "
                              f"the map window is {mapw:#x}, the palette {palette:#x}")
        session.choose_tile(5)
        wait_until("the palette to be the active window after a click on it",
                   lambda: active_window(session) == palette)


def frame(session, window):
    """The window with the frame the window manager drew around it: left, top, right, bottom."""
    left, top, width, height = session.geometry(window)
    extents = session.property(window, "_NET_FRAME_EXTENTS")
    fl, fr, ft, fb = (int(value) for value in extents.split(",")) if extents else (0, 0, 0, 0)
    return left - fl, top - ft, left + width + fr, top + height + fb


def placement(executable):
    """At start-up both windows are wholly on the screen and the palette lies beside the map
    window, covering none of it."""
    with Session(executable, PATTERN, wm="openbox") as session:
        mapw, palette = start(session)
        time.sleep(SETTLE)
        width, height = session.screen
        frames = {"map window": frame(session, mapw), "palette": frame(session, palette)}
        for name, (left, top, right, bottom) in frames.items():
            check(0 <= left and 0 <= top and right <= width and bottom <= height,
                  f"the {name} at {(left, top, right, bottom)} is not wholly on the {width} x {height} screen")
        (ml, mt, mr, mb), (pl, pt, pr, pb) = frames["map window"], frames["palette"]
        check(pr <= ml or mr <= pl or pb <= mt or mb <= pt,
              f"the palette at {frames['palette']} covers the map window at {frames['map window']}")


def palette_hints(executable):
    """The palette is the map window's transient, asks for no taskbar or pager entry, and the
    window manager offers no maximising; the map window is an ordinary window."""
    with Session(executable, PATTERN, wm="openbox") as session:
        mapw, palette = start(session)
        check(session.property(palette, "WM_TRANSIENT_FOR") == f"window id # {mapw:#x}",
              f"the palette is transient for {session.property(palette, 'WM_TRANSIENT_FOR')}")
        states = session.atoms(palette, "_NET_WM_STATE")
        check({"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"} <= states, f"palette states: {states}")
        actions = session.atoms(palette, "_NET_WM_ALLOWED_ACTIONS")
        check(not actions & {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                             "_NET_WM_ACTION_RESIZE"}, f"palette actions: {actions}")
        check(not session.atoms(mapw, "_NET_WM_STATE") & {"_NET_WM_STATE_SKIP_TASKBAR"}, "the map window has no taskbar entry")
        check(session.property(mapw, "WM_TRANSIENT_FOR") is None, "the map window is someone's transient")


MOTIF_MOVE_ONLY = [3, 4, 10, 0, 0]  # functions and decorations given; move; border and title


def palette_frame(executable, wm):
    """The palette asks for a frame with a title and a border and for moving only (the Motif
    hint), and the window manager frames it so: a title bar above, a border round it, and neither
    resizing nor maximising offered. icewm and fluxbox offer no minimising or closing either;
    openbox 3.6 keeps those on every decorated window whatever the hint says."""
    with Session(executable, PATTERN, wm=wm) as session:
        _, palette = start(session)
        time.sleep(SETTLE)
        hints = session.property(palette, "_MOTIF_WM_HINTS", form="32c")
        check([int(value) for value in hints.split(",")] == MOTIF_MOVE_ONLY, f"the palette's Motif hint: {hints}")
        extents = session.property(palette, "_NET_FRAME_EXTENTS")
        left, right, top, bottom = (int(value) for value in extents.split(","))
        check(top > bottom >= 1 and left >= 1 and right >= 1, f"the palette's frame: {extents}")
        actions = session.atoms(palette, "_NET_WM_ALLOWED_ACTIONS")
        refused = {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}
        if wm != "openbox":
            refused |= {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_CLOSE"}
        check("_NET_WM_ACTION_MOVE" in actions and not actions & refused, f"the palette's actions: {actions}")


def wait_for_state(session, window, state, what):
    wait_until(f"{what} to be {state}", lambda: session.wm_state(window) == state)


def wait_until_hidden(session, window, what):
    """Minimised with its owner, a window may be iconified by the window manager (Qt's) or
    unmapped by the program (Windows hides owned windows with their owner, and Wine withdraws
    them): either way it is off the screen."""
    wait_until(f"{what} to be hidden", lambda: window not in session.windows(session.titles[window]))


def minimise_openbox(executable):
    """openbox minimises a transient with its whole family: minimising the palette takes the map
    window along, and restoring the map window (as a taskbar does) brings both back, the palette
    above. Minimising the map window does the same."""
    with Session(executable, PATTERN, wm="openbox") as session:
        mapw, palette = start(session)
        for name, window in (("the palette", palette), ("the map window", mapw)):
            session.minimise(window)
            wait_until_hidden(session, palette, f"the palette, after minimising {name},")
            wait_for_state(session, mapw, "Iconic", f"the map window, after minimising {name},")
            session.activate(mapw)
            wait_for_state(session, mapw, "Normal", "the restored map window")
            wait_for_state(session, palette, "Normal", f"the palette, after minimising {name} and restoring the map window,")
            expect_above(session, palette, mapw, f"minimising {name} and restoring the map window")
            session.expect_palette()


def minimise_alone(executable):
    """fluxbox minimises the palette alone when asked to: a click into the map window shows it
    again; minimising the map window takes the palette along (fluxbox iconifies it, or under Wine
    the program withdraws it first, whichever comes first), and restoring it brings both."""
    with Session(executable, PATTERN, wm="fluxbox") as session:
        mapw, palette = start(session)
        session.minimise(palette)
        wait_for_state(session, palette, "Iconic", "the palette")
        check(session.wm_state(mapw) == "Normal", "the map window went with the palette")
        session.click_at(mapw, *session.cell_centre(1, 1))
        wait_for_state(session, palette, "Normal", "the palette, after a click into the map window,")
        expect_above(session, palette, mapw, "restoring the palette")
        session.expect_palette()

        session.minimise(mapw)
        wait_for_state(session, mapw, "Iconic", "the map window")
        wait_until_hidden(session, palette, "the palette, with the map window minimised,")
        session.activate(mapw)
        wait_for_state(session, mapw, "Normal", "the restored map window")
        wait_for_state(session, palette, "Normal", "the palette, with the map window restored,")
        session.expect_palette()


def notice(executable):
    """A map full of undrawable cells: the notice opens above both windows, centred over the map
    window, and painting down a column (each painted cell reaches the next bad one) leaves that one
    notice open, holding the latest report, every report on standard error."""
    with Session(executable, map_text([[33] * 21 for _ in range(21)]).encode(), wm="openbox") as session:
        mapw, palette = start(session)
        box = session.window(NOTICE)
        expect_above(session, box, palette, "the notice opened")
        expect_above(session, box, mapw, "the notice opened")
        mx, my, mw, mh = session.geometry(mapw)
        bx, by, bw, bh = session.geometry(box)
        offset = (bx + bw / 2 - (mx + mw / 2), by + bh / 2 - (my + mh / 2))
        check(all(abs(value) <= 16 for value in offset), f"the notice's centre is {offset} from the map window's")

        session.activate(mapw)
        session.pointer_to(mapw, *session.cell_centre(0, 0))
        session.press()
        for row in range(1, 8):
            session.pointer_to(mapw, *session.cell_centre(0, row))
            # A report comes from the drawing that follows a painted cell, not from the move: where
            # Wine merges the moves over several cells, one drawing follows them all. So the
            # pointer goes on only once this cell's report is in.
            wait_until(f"a report once row {row} is painted",
                       lambda: session.stderr().count("tilemap-editor:") >= row + 1)
        session.release()
        time.sleep(SETTLE)
        check(len(session.windows(NOTICE)) == 1, f"{len(session.windows(NOTICE))} notices open")


def windows_screen(executable):
    """The screen size for a session whose edges the program's clamps must meet: under Wine, that of
    the X display the prefix's desktop started on (its primary work area, which with no panel is the
    whole screen), which Wine gives every program of the prefix, whatever display it is on."""
    if not executable.endswith(".exe"):
        return (1280, 1024)
    helper = os.environ["TILEMAP_WORK_AREA"]
    answer = subprocess.run([wine_loader(helper), helper], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                            env=dict(os.environ, WINEPREFIX=os.environ["TILEMAP_WINEPREFIX"], WINEDEBUG="-all"),
                            timeout=WAIT_SECONDS)
    check(answer.returncode == 0, f"Windows gave no work area: {answer.stderr}")
    _, _, right, bottom = map(int, answer.stdout.split())
    return (right, bottom)


def notice_on_screen(executable, wm):
    """A notice centred over a map window at an edge of the screen would stick out of it: it opens
    wholly on the screen, its frame included, at the left edge, at the bottom-right corner, and
    over a map window made short at the middle of the bottom edge (where only a clamp that counts
    the notice's own height keeps it up). The map has a bad cell at the top and at the bottom of its
    last column, each reached by scrolling there, and down the first column from row 11, reached
    last by scrolling back left in the short window."""
    cells = pattern_map()
    cells[0][20] = cells[20][20] = 33
    for row in range(11, 21):
        cells[row][0] = 33
    with Session(executable, map_text(cells).encode(), wm=wm, screen=windows_screen(executable)) as session:
        mapw, _ = start(session)
        width, height = session.screen
        bar = session.geometry(mapw)[2] - CLIENT_WIDTH
        short = 60
        arrows = {"right": (CLIENT_WIDTH - bar / 2, CLIENT_HEIGHT + bar / 2),
                  "down": (CLIENT_WIDTH + bar / 2, CLIENT_HEIGHT - bar / 2),
                  "left": (bar / 2, short + bar / 2)}
        places = (("at the left edge", "right"), ("in the bottom-right corner", "down"),
                  ("short, at the bottom edge", "left"))
        for place, arrow in places:
            if place == "at the left edge":
                session.move_window(mapw, 0, 0)
            else:
                if place.startswith("short"):
                    session.resize_window(mapw, CLIENT_WIDTH + bar, short + bar)
                    wait_until("the map window to be short", lambda: session.geometry(mapw)[3] == short + bar)
                left, top, right, bottom = frame(session, mapw)
                x = width - right if place.endswith("corner") else (width - (right - left)) // 2 - left
                session.move_window(mapw, *(a + b for a, b in zip(session.geometry(mapw)[:2], (x, height - bottom))))
            time.sleep(SETTLE)

            def opened():
                if not session.windows(NOTICE):
                    session.click_at(mapw, *arrows[arrow])
                return session.windows(NOTICE)

            box = wait_until(f"the notice, scrolling {arrow}", opened, interval=0.3)[0]
            time.sleep(SETTLE)
            left, top, right, bottom = frame(session, box)
            check(0 <= left and 0 <= top and right <= width and bottom <= height,
                  f"with the map window {place}, the notice at {(left, top, right, bottom)} is not wholly "
                  f"on the {width} x {height} screen (the map window at {frame(session, mapw)})")
            session.close_window(box)
            wait_until("the notice to close", lambda: not session.windows(NOTICE))


def close(executable):
    """Close requests through the window manager: the palette stays; the map window ends the
    program with status 0 and leaves its folder as it was."""
    with Session(executable, PATTERN, wm="openbox") as session:
        mapw, palette = start(session)
        session.close_through_wm(palette)
        time.sleep(2 * SETTLE)
        check(session.editor.poll() is None, "the editor ended on the palette's close request")
        check(session.windows("Form2") == [palette] and session.wm_state(palette) == "Normal",
              "the palette went away on a close request")
        session.close_through_wm(mapw)
        status = session.wait_for_exit()
        check(status == 0, f"the editor ended with status {status}:\n{session.stderr()}")
        check(folder_contents(session.folder) == session.before, "the program folder changed")
        check("tilemap-editor:" not in session.stderr(), f"the editor reported an error:\n{session.stderr()}")


def close_while_scrolling(executable):
    """Closed through the window manager while the scroll bar tracks the pointer (the scroll box
    held and dragged, or an arrow held down): both windows go and the program ends with status 0,
    the button still held."""
    for held, drag in (("the scroll box", 3 * TILE), ("the right arrow", 0)):
        with Session(executable, PATTERN, wm="openbox") as session:
            mapw, palette = start(session)
            session.expect_view(pattern_map())
            bar = session.geometry(mapw)[2] - CLIENT_WIDTH
            x = bar + bar // 2 if drag else CLIENT_WIDTH - bar // 2
            session.pointer_to(mapw, x, CLIENT_HEIGHT + bar // 2)
            session.press()
            if drag:
                session.pointer_to(mapw, x + drag, CLIENT_HEIGHT + bar // 2)
            # Scrolled: the bar's tracking is under way.
            wait_until(f"the view to scroll with {held} held", lambda: session.view_faults(pattern_map()))
            session.close_through_wm(mapw)
            try:
                wait_until(f"both windows to go, {held} held",
                           lambda: not session.windows("Form1") and not session.windows("Form2"))
                status = session.wait_for_exit()
            except Failure as failure:
                raise Failure(f"closed with {held} held: {failure}\n{session.stuck_report()}") from None
            finally:
                session.release()
            check(status == 0, f"closed with {held} held, the editor ended with status {status}:\n"
                               f"{session.stderr()}")


ROOT_COLOUR = 0xFF00FF  # the screen behind the windows: no colour of the map, the frame or the bars
# A frame is bad from this many wrong pixels on: fewer are a scroll bar's arrow caught half drawn
# (Wine draws its themed glyphs in steps), not an unpainted area.
UNPAINTED_AREA = 100
# The map window's sizes while it is resized, smallest to largest (X window: client and bars).
RESIZE_SIZES = [(300 + 40 * step, 250 + 37 * step) for step in range(16)]


def still_colours(session, client, area, client_area):
    """Every colour the still window shows in area outside the client_area's part of the map (the
    frame, the bars, the background, the screen behind), active and inactive."""
    colours = set()
    left, top, width, height = area
    cx, cy, cw, ch = client_area
    # With no window manager nothing activates a window, and nothing draws a frame. The palette
    # may decline the activation (the Windows one does), and the map window stay active.
    for active in (session.map_window, session.palette_window) if session.wm else (None,):
        if active:
            session.activate(active)
            try:
                wait_until("the activation", lambda: session.property("-root", "_NET_ACTIVE_WINDOW")
                           == f"window id # {active:#x}", timeout=2 if active == session.palette_window else WAIT_SECONDS)
            except Failure:
                if active != session.palette_window:
                    raise
        time.sleep(SETTLE)
        shot = client.grab(*area)
        for y in range(height):
            row = shot[y * width : (y + 1) * width]
            if cy <= top + y < cy + min(ch, MAP_PIXELS):
                # Left and right of the client area's map part.
                colours.update(row[: max(0, cx - left)])
                colours.update(row[max(0, cx + min(cw, MAP_PIXELS) - left) :])
            else:
                colours.update(row)
    return colours


def count_bad(shot, expected, allowed, width, covered):
    """The pixels of shot that are neither what expected has at their place nor an allowed colour,
    and the screen behind inside covered (the width and height the window covers for sure)."""
    bad = 0
    for y in range(len(shot) // width):
        shown, wanted = shot[y * width : (y + 1) * width], expected[y * width : (y + 1) * width]
        if shown != wanted:
            bad += sum(1 for a, b in zip(shown, wanted) if a != b and a not in allowed)
        if y < covered[1]:
            bad += shown[: covered[0]].count(ROOT_COLOUR)
    return bad


def resize_frames(executable, wm="openbox", cycles=2, grabs=4):
    """While the map window is grown and shrunk in steps between 300 x 250 and 900 x 800, first by
    resize requests and then by its frame's corner dragged with the pointer, the screens grabbed
    right after each step show, over the area the window covers at its largest, only the map where
    the map lies, or a colour the still window shows beside the map (its frame, bars and background,
    active or not), or the screen behind the window where the window may not be: no black or
    unpainted areas (a frame is bad with UNPAINTED_AREA such pixels or more). Returns the number of
    frames, of bad ones and the most wrong pixels in one."""
    sizes = RESIZE_SIZES
    with Session(executable, PATTERN, wm=wm) as session:
        mapw, palette = start(session)
        session.move_window(palette, 1100, 0)
        session.move_window(mapw, 40, 40)
        _, _, width, height = session.geometry(mapw)
        bars = (width - CLIENT_WIDTH, height - CLIENT_HEIGHT)
        with XClient(session.display) as client:
            client.set_root_colour(ROOT_COLOUR)
            session.resize_window(mapw, *sizes[-1])
            left, top, right, bottom = frame(session, mapw)
            area = (left, top, right - left, bottom - top)
            outside = (area[2] - sizes[-1][0], area[3] - sizes[-1][1])  # the frame's own width and height
            cx, cy = session.client_to_screen(mapw, 0, 0)
            allowed = set()
            for width, height in (sizes[-1], sizes[0]):
                session.resize_window(mapw, width, height)
                session.expect_view(pattern_map(), width=width - bars[0], height=height - bars[1])
                allowed |= still_colours(session, client, area, (cx, cy, width - bars[0], height - bars[1]))
            check(0 not in allowed, "the still window shows black")
            expected = array.array("I", [0x1000000]) * (area[2] * area[3])  # no screen pixel has this
            for y in range(cy - top, min(area[3], cy - top + MAP_PIXELS)):
                count = min(area[2] - (cx - left), MAP_PIXELS)
                start_at = y * area[2] + cx - left
                expected[start_at : start_at + count] = map_pixels()[(y + top - cy) * MAP_PIXELS :][:count]
            # Frames in which the window's asked size is not yet all on screen: reported, not bad.
            frames = bad_frames = worst = late = odd = 0
            steps = (sizes[1:] + sizes[-2::-1]) * cycles
            for by_pointer in (False, True):
                previous = sizes[0]
                if by_pointer:
                    corner = (left + sizes[0][0] + outside[0] - 2, top + sizes[0][1] + outside[1] - 2)
                    client.move(*corner)
                    client.button(True)
                for width, height in steps:
                    if by_pointer:
                        client.move(corner[0] + width - sizes[0][0], corner[1] + height - sizes[0][1])
                    else:
                        client.resize(mapw, width, height)
                    client.sync()
                    shots = [client.grab(*area) for _ in range(grabs)]
                    # Asked by requests, the window is between its two sizes; dragged, it follows the
                    # pointer when the window manager gets to it, so only the smallest size is sure.
                    sure = sizes[0] if by_pointer else (min(width, previous[0]), min(height, previous[1]))
                    previous = (width, height)
                    for shot in shots:
                        frames += 1
                        if not by_pointer and any(shot[y * area[2] : y * area[2] + width + outside[0]].count(ROOT_COLOUR)
                                                  for y in range(min(area[3], height + outside[1]))):
                            late += 1
                        bad = count_bad(shot, expected, allowed, area[2], (sure[0] + outside[0], sure[1] + outside[1]))
                        worst = max(worst, bad)
                        if bad >= UNPAINTED_AREA:
                            bad_frames += 1
                        elif bad:
                            odd += 1
                if by_pointer:
                    client.button(False)
                    client.sync()
            session.resize_window(mapw, *sizes[-1])
        check("tilemap-editor:" not in session.stderr(), f"the editor reported an error:\n{session.stderr()}")
    print(f"{frames} frames grabbed while resizing, {bad_frames} bad, {odd} with fewer than {UNPAINTED_AREA} odd pixels "
          f"(the most in one: {worst}); in {late} of the {frames // 2} after a resize request the window did not yet "
          f"cover its new size")
    return frames, bad_frames, worst


@functools.cache
def map_pixels():
    """The pattern map's pixels, 0x00RRGGBB, MAP_PIXELS a row."""
    pictures = tile_pictures()
    cells = pattern_map()
    pixels = array.array("I", bytes(4 * MAP_PIXELS * MAP_PIXELS))
    for y in range(MAP_PIXELS):
        for col in range(CELLS):
            row = pictures[cells[y // TILE][col]].row(0, y % TILE, TILE)
            pixels[y * MAP_PIXELS + col * TILE : y * MAP_PIXELS + (col + 1) * TILE] = array.array(
                "I", (row[i] << 16 | row[i + 1] << 8 | row[i + 2] for i in range(0, len(row), 3)))
    return pixels


def resize_frames_test(executable):
    frames, bad_frames, worst = resize_frames(executable)
    check(bad_frames == 0, f"{bad_frames} of {frames} frames grabbed while resizing show what is neither the map, "
                           f"the background nor the frame (the worst {worst} pixels)")


TESTS = {
    "stacking-openbox": lambda executable: stacking(executable, "openbox"),
    "stacking-icewm": lambda executable: stacking(executable, "icewm"),
    "active-openbox": lambda executable: activation(executable, "openbox"),
    "active-fluxbox": lambda executable: activation(executable, "fluxbox"),
    "palette-hints": palette_hints,
    "palette-frame-openbox": lambda executable: palette_frame(executable, "openbox"),
    "palette-frame-icewm": lambda executable: palette_frame(executable, "icewm"),
    "palette-frame-fluxbox": lambda executable: palette_frame(executable, "fluxbox"),
    "placement-openbox": placement,
    "minimise-openbox": minimise_openbox,
    "minimise-fluxbox": minimise_alone,
    "notice": notice,
    "notice-on-screen": lambda executable: notice_on_screen(executable, None),
    "notice-on-screen-openbox": lambda executable: notice_on_screen(executable, "openbox"),
    "close": close,
    "tooltips-inactive": tooltips_inactive,
    "close-while-scrolling": close_while_scrolling,
    "resize-frames": resize_frames_test,
}

if __name__ == "__main__":
    sys.exit(run(TESTS, sys.argv[1:]))
