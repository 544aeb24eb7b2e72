# SPDX-License-Identifier: MIT
"""End-to-end tests of the editor as a user meets it. Usage: editor_e2e.py EDITOR TEST."""

import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from harness import (
    CLIENT_HEIGHT,
    CLIENT_WIDTH,
    MAP_PIXELS,
    PATTERN,
    TILE,
    WAIT_SECONDS,
    Failure,
    Session,
    XClient,
    _die_with_parent,
    check,
    folder_contents,
    map_text,
    mosaic_argb,
    palette_button,
    pattern_map,
    run,
    stop,
    wait_until,
    wine_loader,
)


def startup(executable, scale=1, dpi=None):
    with Session(executable, PATTERN, scale) as session:
        session.arrange()
        expect_dpi(session, dpi)
        session.expect_view(pattern_map())
        session.expect_palette()


def paint(executable, scale=1, dpi=None):
    """Drag an L across six cells with water, then click one cell with a road: exactly those
    cells change, and moving on after the release paints nothing."""
    with Session(executable, PATTERN, scale) as session:
        mapw, _ = session.arrange()
        expect_dpi(session, dpi)
        expected = pattern_map()
        session.expect_view(expected)

        session.choose_tile(7)
        path = [(2, 3), (3, 3), (4, 3), (5, 3), (5, 4), (5, 5)]
        session.pointer_to(mapw, *session.cell_centre(*path[0]))
        session.press()
        for col, row in path[1:]:
            session.pointer_to(mapw, *session.cell_centre(col, row))
            # Each cell shows its tile before the pointer goes on: Wine's X11 driver keeps only
            # the last of the motion events queued while a program is busy, which would turn the
            # L into a diagonal no user drew.
            wait_until(f"column {col}, row {row} to be painted", lambda: session.cell_shows(col, row, 7))
        session.release()
        for col, row in path:
            expected[row][col] = 7
        session.pointer_to(mapw, *session.cell_centre(8, 8))
        session.pointer_to(mapw, *session.cell_centre(9, 5))
        session.expect_view(expected)

        session.choose_tile(4)
        session.pointer_to(mapw, *session.cell_centre(10, 7))
        session.xdotool("click", 1)
        expected[7][10] = 4
        session.expect_view(expected)


def high_density(test):
    """The test at twice the usual pixel density, each tile pixel a 2 x 2 block. Qt scales the
    Linux program by 2 (QT_SCALE_FACTOR); the Windows program, aware of the system's dpi, runs in
    a prefix at 192 dpi (Windows' 200 %) and scales itself by 2."""

    def at_high_density(executable):
        wine = str(executable).endswith(".exe")
        if wine:
            # Set again: the densities case changes it, and one stopped part-way leaves another.
            set_prefix_dpi(192)
        test(executable, scale=2, dpi=192 if wine else None)

    return at_high_density


# Windows' densities from 100 % to 250 % and the factor the program shows each tile pixel at:
# dpi / 96 (Qt's scale factor on Linux, the same ratio) to the nearest whole number, halves up.
DENSITIES = [(96, 1), (120, 1), (144, 2), (168, 2), (192, 2), (240, 3)]


def set_prefix_dpi(dpi):
    subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                    "/d", str(dpi), "/f"], env=dict(os.environ, WINEPREFIX=os.environ["TILEMAP_WINEPREFIX"],
                                                    WINEDEBUG="-all"),
                   stdout=subprocess.DEVNULL, check=True, timeout=60)


def densities(executable):
    """Started at each density, the program shows the map and the palette at its whole factor:
    on Linux the density is QT_SCALE_FACTOR (1.25, 1.5 ...), which the program rounds; the
    Windows program runs in the high-density prefix, its dpi changed between the cases and set
    back to 192 after them."""
    wine = str(executable).endswith(".exe")
    try:
        for dpi, factor in DENSITIES:
            session = Session(executable, PATTERN, factor, screen=(2400, 2000))
            if wine:
                set_prefix_dpi(dpi)
            else:
                session.extra_env["QT_SCALE_FACTOR"] = str(dpi / 96)
            with session:
                session.arrange()
                expect_dpi(session, dpi if wine else None)
                session.expect_view(pattern_map())
                session.expect_palette()
    finally:
        if wine:
            set_prefix_dpi(192)


def expect_dpi(session, dpi):
    """Under Wine, that the program's windows are at this density: the system draws its scroll
    bars for it (17 pixels wide at 96 dpi)."""
    if dpi is None:
        return
    bar = session.geometry(session.map_window)[2] - CLIENT_WIDTH * session.scale
    # Rounded as the system's MulDiv rounds, halves up (43 at 240 dpi).
    check(bar == (17 * dpi + 48) // 96, f"the scroll bar is {bar} pixels wide: the program is not at {dpi} dpi")


def paint_stalled(executable):
    """An L dragged one pixel at a time with no pause, along row 3 and down column 10, while the
    program is stopped for a moment half-way along the row: the moves sent while it was stopped
    wait in the queue, and every one of them counts, so exactly the cells of the L change.

    Under Wine the moves that queue up while the program is stopped or busy reach it as one:
    Wine's X11 driver keeps only the last of a run of motion events before the system sees them,
    so neither the message nor the history of positions (GetMouseMovePointsEx) has the others.
    Along a straight line the path between the positions delivered is exact; across the corner
    nothing can be, so there the program is stopped within the row, and the drag waits at the
    corner until the program has painted it."""
    with Session(executable, PATTERN) as session:
        mapw, _ = session.arrange()
        expected = pattern_map()
        session.expect_view(expected)
        session.choose_tile(7)

        row, col = 3, 10
        (x0, y0), (x1, y1) = session.cell_centre(1, row), session.cell_centre(col, 8)
        points = [(x, y0) for x in range(x0, x1 + 1)] + [(x1, y) for y in range(y0 + 1, y1 + 1)]
        corner = x1 - x0
        if session.wine:
            stall_at, resume_at = corner // 4, corner * 3 // 4
        else:
            stall_at, resume_at = corner // 2, corner + (y1 - y0) // 2
        with XClient(session.display) as pointer:
            pointer.move(*session.client_to_screen(mapw, *points[0]))
            pointer.button(down=True)
            try:
                for index, point in enumerate(points):
                    if index == stall_at:
                        pointer.sync()
                        os.kill(session.editor.pid, signal.SIGSTOP)
                    if index == resume_at:
                        pointer.sync()
                        time.sleep(0.3)
                        os.kill(session.editor.pid, signal.SIGCONT)
                    if session.wine and index == corner + 1:
                        pointer.sync()
                        wait_until("the corner to be painted", lambda: session.cell_shows(col, row, 7))
                    pointer.move(*session.client_to_screen(mapw, *point))
                pointer.button(down=False)
                pointer.sync()
            finally:
                os.kill(session.editor.pid, signal.SIGCONT)
        for c in range(1, col + 1):
            expected[row][c] = 7
        for r in range(row, 9):
            expected[r][col] = 7
        session.expect_view(expected)


def scroll(executable, scale=1, dpi=None):
    """One click on an arrow moves the view by one tile along that axis."""
    with Session(executable, PATTERN, scale) as session:
        mapw, _ = session.arrange()
        expect_dpi(session, dpi)
        session.expect_view(pattern_map())
        # The bars lie outside the client area; their width in the client's (logical) pixels.
        bar = (session.geometry(mapw)[2] - CLIENT_WIDTH * scale) / scale
        check(bar > 0, "the map window has no vertical scroll bar beside its client area")
        session.click_at(mapw, CLIENT_WIDTH - bar / 2, CLIENT_HEIGHT + bar / 2)  # right arrow
        session.expect_view(pattern_map(), sx=TILE)
        session.click_at(mapw, CLIENT_WIDTH + bar / 2, CLIENT_HEIGHT - bar / 2)  # down arrow
        session.expect_view(pattern_map(), sx=TILE, sy=TILE)


def wide(executable, scale=1, dpi=None):
    """A window larger than the map shows the whole map and flat background beyond it, also
    after it was made smaller and larger again."""
    largest = 1000
    with Session(executable, PATTERN, scale, screen=((largest + 150) * scale, (largest + 20) * scale)) as session:
        mapw, palette = session.arrange()
        expect_dpi(session, dpi)
        session.expect_view(pattern_map())
        session.move_window(palette, (largest + 20) * scale, 0)  # out of the way of the larger map window
        for size in (largest, 600, largest):
            session.resize_window(mapw, size * scale, size * scale)
            inner = size - 20  # inside the client area whether or not the scroll bars stay
            session.expect_view(pattern_map(), width=inner, height=inner)
            if inner > MAP_PIXELS:
                expect_flat_beyond_map(session, inner)


def expect_flat_beyond_map(session, inner):
    """The client area beyond the map shows nothing but the window's background."""
    s = session.scale
    shot = session.grab()
    left, top = session.client_to_screen(session.map_window, 0, 0)
    background = shot.pixel(left + MAP_PIXELS * s, top)
    strips = [(MAP_PIXELS, 0, inner - MAP_PIXELS, inner), (0, MAP_PIXELS, MAP_PIXELS, inner - MAP_PIXELS)]
    for x, y, width, height in strips:
        for line in range(y * s, (y + height) * s):
            check(
                shot.row(left + x * s, top + line, width * s) == background * (width * s),
                f"the background beyond the map is not flat at client row {line / s:g}",
            )
    # The palette shows the windows' own background around its buttons.
    window_background = shot.pixel(*session.client_to_screen(session.palette_window, 2, 2))
    check(background == window_background, f"the background beyond the map is {background.hex()}, "
          f"not the windows' background {window_background.hex()}")


def close(executable):
    """Closing the map window ends the program with status 0; a painted cell is not saved."""
    with Session(executable, PATTERN) as session:
        mapw, _ = session.arrange()
        expected = pattern_map()
        session.expect_view(expected)
        session.click_at(mapw, *session.cell_centre(1, 0))  # tile 0 is selected at start-up
        expected[0][1] = 0
        session.expect_view(expected)
        session.close_window(mapw)
        status = session.wait_for_exit()
        check(status == 0, f"the editor ended with status {status}:\n{session.stderr()}")
        check(folder_contents(session.folder) == session.before, "the program folder changed")
        check("tilemap-editor:" not in session.stderr(), f"the editor reported an error:\n{session.stderr()}")


def bad_map(executable):
    """A line too short: a message names the file and the line, no editor window opens, and
    the program ends with status 1 once the message is dismissed."""
    rows = map_text(pattern_map()).split("\r\n")
    rows[4] = rows[4][:20]
    with Session(executable, "\r\n".join(rows).encode()) as session:
        box = session.window("Tile Map Editor")
        check(not session.windows("Form1") and not session.windows("Form2"), "a form opened over a bad map")
        text = session.stderr()
        check(session.native_path(session.folder / "MyMap.txt") in text and "line 5" in text,
              f"unexpected message: {text}")
        dismiss_fatal_message(session, box)
        check(folder_contents(session.folder) == session.before, "the program folder changed")


def dismiss_fatal_message(session, box):
    """Answers the message box with Return; the program must then end with status 1."""
    # Wine gives keys to the window under the pointer, once it has seen the pointer enter.
    left, top, width, height = session.geometry(box)
    session.xdotool("mousemove", "--sync", left + width // 2, top + height // 2)
    session.xdotool("windowfocus", "--sync", box)
    wait_until("the message to take the focus", lambda: session.xdotool("getwindowfocus").split() == [str(box)])

    # Wine activates the box a moment after X gives it the focus, and no X property tells when:
    # Return is pressed again until the box goes.
    def dismissed():
        if session.windows("Tile Map Editor"):
            session.xdotool("key", "Return")
            return False
        return True

    wait_until("the message to go on Return", dismissed, interval=0.5)
    status = session.wait_for_exit()
    check(status == 1, f"the editor ended with status {status}")


def odd_folder_name(executable):
    """A program folder whose name is no UTF-8 is found all the same, and its map is shown."""
    with Session(executable, PATTERN, folder_name=os.fsdecode(b"maps \xe9t\xe9 \xff")) as session:
        session.arrange()
        session.expect_view(pattern_map())


class LongPathSession(Session):
    """The program and its map in a folder whose path is longer than PATH_MAX (4096 bytes), started
    from there: every step is made relative to the one before, since no call takes the whole."""

    STEPS = ["d" * 250] * 20

    def _start_editor(self):
        self.elsewhere.mkdir()
        self.folder.mkdir()
        program = Path(self.executable).read_bytes()
        fd = os.open(self.folder, os.O_RDONLY | os.O_DIRECTORY)
        try:
            for step in self.STEPS:
                os.mkdir(step, dir_fd=fd)
                inner = os.open(step, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
                os.close(fd)
                fd = inner
            for name, data, mode in (("tilemap-editor", program, 0o755), ("MyMap.txt", PATTERN, 0o644)):
                out = os.open(name, os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode, dir_fd=fd)
                with os.fdopen(out, "wb") as file:
                    file.write(data)
        finally:
            os.close(fd)

        def enter():
            for step in self.STEPS:
                os.chdir(step)

        self.launch(["./tilemap-editor"], self.folder, enter=enter)


class DeletedFolderSession(Session):
    """The program started from a folder that is gone by then: it runs from an open descriptor of
    its file, whose folder and name were removed."""

    def _start_editor(self):
        self.elsewhere.mkdir()
        self.folder.mkdir()
        program = self.folder / "tilemap-editor"
        shutil.copy2(self.executable, program)
        (self.folder / "MyMap.txt").write_bytes(PATTERN)
        fd = os.open(program, os.O_RDONLY | os.O_CLOEXEC)
        try:
            shutil.rmtree(self.folder)
            self.launch([f"/proc/self/fd/{fd}"], self.elsewhere, pass_fds=(fd,))
        finally:
            os.close(fd)


def folder_not_found(session_type):
    """Where the system cannot say which folder holds the program, it says so in a message box
    and ends with status 1, and reads no map file from anywhere else (the root folder, say)."""

    def test(executable):
        with session_type(executable, PATTERN) as session:
            box = session.window("Tile Map Editor")
            check(not session.windows("Form1") and not session.windows("Form2"), "a form opened")
            text = session.stderr()
            check("tilemap-editor: cannot find the folder of the program: " in text, f"unexpected message: {text}")
            check("MyMap.txt" not in text, f"a map file was looked for: {text}")
            dismiss_fatal_message(session, box)

    return test


def no_display(executable):
    """Without a display, or with a platform plugin that does not exist, the program says in one
    line that no display could be opened and ends with status 1, leaving no core file."""
    for name, setting in (("no display", {}), ("no such platform plugin", {"QT_QPA_PLATFORM": "nonexistent"})):
        with tempfile.TemporaryDirectory(prefix="tilemap-e2e-") as root:
            env = {key: value for key, value in os.environ.items()
                   if not key.startswith(("QT_", "WAYLAND", "DISPLAY", "XDG_SESSION"))}
            env.update(setting, XDG_RUNTIME_DIR=root)
            soft, hard = resource.getrlimit(resource.RLIMIT_CORE)
            result = subprocess.run(
                [executable],
                cwd=root,
                env=env,
                stdin=subprocess.DEVNULL,
                capture_output=True,
                timeout=WAIT_SECONDS,
                # A core file, if the program dumped one, should land here.
                preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_CORE, (hard, hard)),
            )
            lines = result.stderr.decode(errors="replace").splitlines()
            check(result.returncode == 1, f"{name}: status {result.returncode}, standard error: {lines}")
            check(len(lines) == 1 and lines[0].startswith("tilemap-editor: no display could be opened: "),
                  f"{name}: standard error is not the one line: {lines}")
            left = [path.name for path in Path(root).iterdir() if path.name.startswith("core")]
            check(not left, f"{name}: core files left: {left}")


def palette_owner(executable):
    """Under Wine with no window manager nothing restacks the X windows, so what keeps the palette
    above the map window is checked where a window manager reads it: the palette is a dialog
    transient for the map window, with no taskbar entry; the map window is a normal window."""
    with Session(executable, PATTERN) as session:
        mapw, palette = session.window("Form1"), session.window("Form2")
        owner = session.property(palette, "WM_TRANSIENT_FOR")
        check(owner == f"window id # {mapw:#x}", f"the palette is not the map window's: {owner}")
        check("_NET_WM_WINDOW_TYPE_DIALOG" in session.atoms(palette, "_NET_WM_WINDOW_TYPE"), "the palette is no dialog")
        check("_NET_WM_STATE_SKIP_TASKBAR" in session.atoms(palette, "_NET_WM_STATE"), "the palette is on the taskbar")
        check(session.property(mapw, "WM_TRANSIENT_FOR") is None, "the map window has an owner")
        check("_NET_WM_STATE_SKIP_TASKBAR" not in session.atoms(mapw, "_NET_WM_STATE"),
              "the map window is not on the taskbar")

def tooltips(executable):
    """Resting the pointer on a palette button shows a tip just below it, naming the tile: the tip
    of "road, T-junction down" is wider than that of "house". Off the palette the tip goes."""
    with Session(executable, PATTERN) as session:
        mapw, palette = session.arrange()
        session.expect_palette()
        session.xdotool("windowfocus", "--sync", palette)  # as after a click on it
        widths = {}
        for tile in (2, 4):
            x, y = palette_button(tile)
            session.pointer_to(palette, x + 28, y + 24)
            px, py = session.client_to_screen(palette, x + 28, y + 24)
            session.pointer_to(palette, x + 29, y + 24)  # a move inside, as a resting hand makes
            widths[tile] = wait_until(f"the tip of tile {tile}", lambda: session.tip_below(px, py))
            session.pointer_to(mapw, 20, 20)
            wait_until(f"the tip of tile {tile} to go", lambda: not session.tip_below(px, py))
        check(widths[4] > widths[2], f"the tips are {widths[2]} and {widths[4]} pixels wide")


def window_icon(executable):
    """Both windows carry the program's icon, the tile mosaic of the desktop icons, pixel for
    pixel in each size given (Windows gives a window 32 x 32 and 16 x 16)."""
    with Session(executable, PATTERN) as session:
        for window in (session.window("Form1"), session.window("Form2")):
            icons = session.icons(window)
            check(icons, f"window {window} has no icon")
            for (width, height), argb in icons.items():
                check(width == height and argb == mosaic_argb(width),
                      f"the {width} x {height} icon of window {window} is not the program's")


# Every DLL the program imports (kernel32, user32, gdi32, msvcrt), loads itself from the system
# folder (comctl32, oleacc, ole32) or has loaded for it as it runs (the theme library, what COM
# needs for its accessible objects), and each other one Wine 8 loads into it. For a DLL of that
# name planted beside the program and preferred to Wine's own (WINEDLLOVERRIDES=<name>=n,b): None,
# it is never loaded; or why Wine loads it all the same, where the program has no say: before the
# program runs, or through a delay-load in one of Wine's own DLLs, which Wine resolves beside the
# program first whatever SetDefaultDllDirectories says. Windows has most of these as KnownDLLs,
# which it only ever takes from the system folder; Wine has no KnownDLLs.
WINE_KERNEL32 = "Wine's ntdll loads it into every process before anything else, beside the program first"
WINE_PROGRAM_IMPORT = "the program's import, resolved by Wine before the program runs, beside it first"
WINE_OWN_IMPORT = "an import of Wine's own DLLs, resolved before the program runs, beside it first"
PLANTED_DLLS = {
    "kernel32": WINE_KERNEL32,
    "user32": WINE_PROGRAM_IMPORT,
    "gdi32": WINE_PROGRAM_IMPORT,
    "msvcrt": WINE_PROGRAM_IMPORT,
    "kernelbase": WINE_OWN_IMPORT,
    "sechost": WINE_OWN_IMPORT,
    "advapi32": WINE_OWN_IMPORT,
    "ucrtbase": WINE_OWN_IMPORT,
    "zlib1": WINE_OWN_IMPORT,
    "version": WINE_OWN_IMPORT,
    "win32u": WINE_OWN_IMPORT,
    "imm32": "Wine's user32 loads it as it starts, before the program runs, beside it first",
    "msimg32": "delay-loaded by Wine's theme library to draw the scroll bars, beside the program first",
    "uxtheme": None,
    "comctl32": None,
    "oleacc": None,
    "ole32": None,
    "combase": None,
    "rpcrt4": None,
    "oleaut32": None,
}


def start_planted(session, executable, folder, names, override):
    """Starts a copy of the Windows program in folder with the marker DLL beside it under each of
    names, and Wine told to prefer those (override) or not (None)."""
    folder.mkdir()
    shutil.copy(executable, folder / "tilemap-editor.exe")
    (folder / "MyMap.txt").write_bytes(PATTERN)
    for name in names:
        shutil.copy(os.environ["TILEMAP_PLANTED_DLL"], folder / f"{name}.dll")
    env = session.environment()
    env["WINEDLLOVERRIDES"] = ";".join(filter(None, (override, "winemenubuilder.exe=d")))
    return subprocess.Popen([wine_loader(executable), str(folder / "tilemap-editor.exe")], cwd=session.elsewhere,
                            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=open(folder.with_suffix(".log"), "wb"), preexec_fn=_die_with_parent)


def planted_loads(folder):
    """The DLLs loaded from the folder of start_planted (by their marks and by Wine's record of
    what it loads, which sees one whose code never ran: kernel32), and all those Wine's record
    names, from any folder."""
    here = {mark.name.lower().removesuffix(".dll.loaded") for mark in folder.glob("*.loaded")}
    anywhere = set()
    native = ("z:" + str(folder).replace("/", "\\") + "\\").lower()
    for line in folder.with_suffix(".log").read_text(errors="replace").splitlines():
        if 'Loaded L"' not in line:
            continue
        path = line.split('L"', 1)[1].split('"', 1)[0].replace("\\\\", "\\").lower()
        name = path.rsplit("\\", 1)[-1].removesuffix(".dll")
        anywhere.add(name)
        # Where Wine takes its own DLL in place of one it found here, it says "builtin".
        if path.startswith(native) and path.endswith(".dll") and line.endswith(": native"):
            here.add(name)
    return here, anywhere


def planted_dlls(executable):
    """Each DLL of PLANTED_DLLS planted beside a copy of the Windows program of its own (one marker
    DLL under each name: loaded, it leaves a mark file and ends the program) and preferred to
    Wine's own: none is loaded from there but the exceptions the table names, which must still be
    loaded (so that the table stays true), and the program comes up as usual. A copy with all of
    them beside it and no override, as a user would have it, loads none. The copies run side by
    side on one display; once all are up, each draws its windows and is asked for an accessible
    object, so that what is loaded for it after start-up is loaded too."""
    runs = [(name, [name], f"{name}=n,b") for name in PLANTED_DLLS]
    runs.append(("every name, no override", list(PLANTED_DLLS), None))
    with Session(None) as session:
        session.extra_env.update(WINEPREFIX=os.environ["TILEMAP_WINEPREFIX"], WINEDEBUG="-all,+loaddll")
        session.elsewhere.mkdir()
        programs = []
        try:
            for index, (label, names, override) in enumerate(runs):
                folder = session.root / f"program{index}"
                programs.append((label, names, override, folder,
                                 start_planted(session, executable, folder, names, override)))
            shown = set()

            def settled():
                for label, _, _, folder, process in programs:
                    if label in shown or process.poll() is not None or planted_loads(folder)[0]:
                        continue
                    if not all(session.xdotool("search", "--onlyvisible", "--pid", process.pid, "--name", f"^{title}$")
                               for title in ("Form1", "Form2")):
                        return False
                    shown.add(label)
                return True

            wait_until("every copy of the program to come up or end", settled, timeout=3 * WAIT_SECONDS)
            # Those that Wine loads a marker into end on the way; the others must all be reached.
            ask_forms(session, sum(not (override and any(PLANTED_DLLS[name] for name in names))
                                   for _, names, override, *_ in programs))
            faults = []
            for label, names, override, folder, process in programs:
                expected = {name for name in names if override and PLANTED_DLLS[name]}
                found, anywhere = planted_loads(folder)
                why = f" ({PLANTED_DLLS[label]})" if expected else ""
                print(f"{label}: {'loaded' if found else 'not loaded'}{why}")
                if found - expected:
                    faults.append(f"{label}: loaded from the program's folder: {sorted(found - expected)}")
                elif not expected and (label not in shown or process.poll() is not None):
                    said = folder.with_suffix(".log").read_text(errors="replace").splitlines()
                    faults.append(f"{label}: the program did not come up, or ended (status {process.poll()}): "
                                  + "\n".join([line for line in said if ":trace:" not in line][-20:]))
                for name in expected - found:
                    faults.append(f"{name} is not loaded from the program's folder any more, though "
                                  f"\"{PLANTED_DLLS[name]}\": take it off the exceptions")
                if len(names) == 1 and not expected and names[0] not in anywhere:
                    faults.append(f"{label} was not loaded at all, from any folder: the case shows nothing")
            check(not faults, "\n".join(faults))
        finally:
            for *_, process in programs:
                stop(process)


def ask_forms(session, copies):
    """Has every copy of the program on the Windows desktop draw its forms and answer an accessible
    object's request (tests/e2e/askforms.cpp); fails unless it reached the forms of as many copies."""
    ask = os.environ["TILEMAP_ASK_FORMS"]
    asked = subprocess.run([wine_loader(ask), ask], env=dict(session.environment(), WINEDEBUG="-all"),
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=3 * WAIT_SECONDS)
    forms, buttons = map(int, asked.stdout.split() or (0, 0))
    check(forms >= 2 * copies and buttons >= copies,
          f"asked {forms} forms and {buttons} tile buttons of {copies} copies of the program: {asked.stderr}")


def accessible_names(session):
    """What Active Accessibility names the program's scroll bars and labels, asked from another
    process as a screen reader asks (tests/e2e/askforms.cpp), a line each."""
    ask = os.environ["TILEMAP_ASK_FORMS"]
    asked = subprocess.run([wine_loader(ask), ask, "names"], env=dict(session.environment(), WINEDEBUG="-all"),
                           stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=3 * WAIT_SECONDS)
    return set(asked.stdout.splitlines())


def accessibility_names(executable):
    """The map window's scroll bars have names, and the selected tile's number is named by its
    heading, its value the number, also after another tile is chosen (Active Accessibility has no
    labelled-by relation)."""
    with Session(executable, PATTERN) as session:
        session.arrange()
        session.expect_palette()
        for tile in (0, 5):
            if tile:
                session.choose_tile(tile)
            expected = {"Form1 scroll bar Horizontal scroll bar", "Form1 scroll bar Vertical scroll bar",
                        f"Form2 label Selected Tile Index = {tile}"}
            names = set()

            def named():
                names.clear()
                names.update(accessible_names(session))
                return expected <= names

            try:
                wait_until(f"the names with tile {tile} selected", named)
            except Failure:
                raise Failure(f"with tile {tile} selected, missing {sorted(expected - names)} in {sorted(names)}") from None


def stderr_nowhere(where):
    """Standard error a pipe whose reader has gone, or closed: a map of undrawable cells, each of
    whose reports is written there, shows its notice, is painted on down a column (a report for
    each cell) and closed, and the program ends with status 0."""

    def test(executable):
        session = Session(executable, map_text([[33] * 21 for _ in range(21)]).encode())
        session.stderr_to = where
        with session:
            mapw, _ = session.arrange()
            wait_until("the notice", lambda: session.windows("Tile Map Editor"))
            session.pointer_to(mapw, *session.cell_centre(0, 0))
            session.press()
            for row in range(1, 3):
                session.pointer_to(mapw, *session.cell_centre(0, row))
            session.release()
            # The notice, centred over the map window, covers the rows below these.
            wait_until("the painted cells", lambda: all(session.cell_shows(0, row, 0) for row in range(3)))
            session.close_window(mapw)
            status = session.wait_for_exit()
            check(status == 0, f"the editor ended with status {status}")

    return test


class NoMapSession(Session):
    """The program in a folder of its own, with no MyMap.txt beside it."""

    def _start_editor(self):
        self.folder.mkdir(exist_ok=True)
        self.elsewhere.mkdir(exist_ok=True)
        program = self.folder / ("tilemap-editor.exe" if self.wine else "tilemap-editor")
        shutil.copy2(self.executable, program)
        self.launch([str(program)], self.elsewhere)


def streams_closed_no_map(executable):
    """With standard input, output and error all closed and no map, the message box still says
    so, and the program ends with status 1 once it is dismissed."""
    session = NoMapSession(executable)
    session.stderr_to = "all-closed"
    with session:
        box = session.window("Tile Map Editor")
        check(not session.windows("Form1") and not session.windows("Form2"), "a form opened with no map")
        dismiss_fatal_message(session, box)


TESTS = {
    "startup": startup,
    "startup-hidpi": high_density(startup),
    "paint": paint,
    "paint-hidpi": high_density(paint),
    # The Windows program in a prefix set to the oldest Windows it supports (the test's prefix).
    "startup-win7": startup,
    "paint-win7": paint,
    "paint-stalled": paint_stalled,
    "scroll": scroll,
    "scroll-hidpi": high_density(scroll),
    "wide": wide,
    "wide-hidpi": high_density(wide),
    "densities-hidpi": densities,
    "close": close,
    "bad-map": bad_map,
    "odd-folder-name": odd_folder_name,
    "folder-path-too-long": folder_not_found(LongPathSession),
    "folder-deleted": folder_not_found(DeletedFolderSession),
    "no-display": no_display,
    "palette-owner": palette_owner,
    "planted-dlls": planted_dlls,
    "tooltips": tooltips,
    "stderr-broken-pipe": stderr_nowhere("broken-pipe"),
    "stderr-closed": stderr_nowhere("closed"),
    "streams-closed-no-map": streams_closed_no_map,
    "accessibility-names": accessibility_names,
    "window-icon": window_icon,
}

if __name__ == "__main__":
    sys.exit(run(TESTS, sys.argv[1:]))
