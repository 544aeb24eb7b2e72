# SPDX-License-Identifier: MIT
"""Runs the real editor on a private Xvfb display and drives it the way a user does: real pointer
and key events through xdotool, the screen read back with ImageMagick's import and compared with
the tile pictures pixel by pixel. Standard library only, for Debian's /usr/bin/python3.

Everything started here is stopped by its process id when the session ends, and it also gets
SIGTERM from the kernel if this process dies first (a CTest timeout, say). Every wait is bounded."""

import array
import ctypes
import functools
import importlib.util
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TILE = 39
CELLS = 21
MAP_PIXELS = TILE * CELLS
CLIENT_WIDTH, CLIENT_HEIGHT = 435, 389
ASSETS = Path(__file__).resolve().parents[2] / "assets"
WAIT_SECONDS = 20.0  # generous: a CI machine with two cores may run several of these at once


class Failure(AssertionError):
    pass


def check(condition, message):
    """Fails with message unless condition holds."""
    if not condition:
        raise Failure(message)


def wait_until(what, probe, timeout=WAIT_SECONDS, interval=0.05):
    """Polls probe until it returns something true and returns that; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"gave up after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGTERM)


def stop(process, grace=5.0):
    """Ends a process we started, by its pid: SIGTERM, then SIGKILL if it does not go."""
    if process is None or process.poll() is not None:
        return
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=grace)


def wine_loader(executable):
    """Wine's loader for the Windows program's own architecture (the machine in its PE header).
    Once wine32 is installed, /usr/bin/wine starts a 64-bit program through the 32-bit loader and
    start.exe, as a second process; this loader's process is the program itself, whose pid its
    windows carry (_NET_WM_PID)."""
    with open(executable, "rb") as image:
        header = image.read(4096)
    pe = int.from_bytes(header[0x3C:0x40], "little")
    machine = int.from_bytes(header[pe + 4 : pe + 6], "little")
    return {0x8664: "/usr/lib/wine/wine64", 0x14C: "/usr/lib/wine/wine"}[machine]


# --- pictures -------------------------------------------------------------------------------


class Image:
    """RGB pixels, 3 bytes each, rows top to bottom."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, bytes(pixels)

    def row(self, x, y, count):
        start = (y * self.width + x) * 3
        return self.pixels[start : start + count * 3]

    def pixel(self, x, y):
        return self.row(x, y, 1)

    def crop(self, x, y, width, height):
        return Image(width, height, b"".join(self.row(x, y + i, width) for i in range(height)))

    def scaled(self, factor):
        """Each pixel becomes a factor x factor block."""
        rows = []
        for y in range(self.height):
            line = self.row(0, y, self.width)
            wide = b"".join(line[i : i + 3] * factor for i in range(0, len(line), 3))
            rows.extend([wide] * factor)
        return Image(self.width * factor, self.height * factor, b"".join(rows))


def read_bmp(path):
    data = Path(path).read_bytes()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    if data[:2] != b"BM" or int.from_bytes(data[28:30], "little") != 24:
        raise Failure(f"{path} is no 24-bit BMP")
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(abs(height)):
        stored = y if height < 0 else abs(height) - 1 - y  # positive height: bottom row first
        bgr = data[offset + stored * stride : offset + stored * stride + width * 3]
        rgb = bytearray(bgr)
        rgb[0::3], rgb[2::3] = bgr[2::3], bgr[0::3]
        rows.append(bytes(rgb))
    return Image(width, abs(height), b"".join(rows))


def read_ppm(data):
    fields, position = [], 0
    while len(fields) < 4:
        while data[position : position + 1].isspace():
            position += 1
        if data[position : position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end : end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise Failure("the screen grab is no 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    return Image(width, height, data[position + 1 : position + 1 + width * height * 3])


@functools.cache
def make_icons():
    """desktop/make-icons.py as a module: the desktop icons' mosaic and how it is scaled."""
    spec = importlib.util.spec_from_file_location("make_icons", ASSETS.parent / "desktop" / "make-icons.py")
    icons = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(icons)
    return icons


def mosaic_argb(size):
    """The program's icon at size x size as ARGB numbers, row by row: the desktop icons' mosaic,
    opaque."""
    icons = make_icons()
    return [(255 << 24) | (r << 16) | (g << 8) | b for row in icons.scaled(icons.mosaic(), size) for r, g, b in row]


def tile_pictures(scale=1):
    return [read_bmp(ASSETS / f"tile{tile}.bmp").scaled(scale) for tile in range(9)]


# --- maps -----------------------------------------------------------------------------------


def pattern_map():
    """Every cell says where it is: column c, row r holds tile (c + 2r) % 9."""
    return [[(col + 2 * row) % 9 for col in range(CELLS)] for row in range(CELLS)]


def map_text(cells, line_end="\r\n"):
    return "".join("".join(chr(64 + tile) for tile in row) + line_end for row in cells)


# The pattern map as a map file's bytes.
PATTERN = map_text(pattern_map()).encode()


def read_map(text):
    """The cells of a well-formed map file's text."""
    return [[ord(char) - 64 for char in line[:CELLS]] for line in text.splitlines()[:CELLS]]


# --- the session ----------------------------------------------------------------------------


class Session:
    """A private X display, a fresh program folder with the editor and a MyMap.txt, and the
    running editor. Use as a context manager; all positions are in screen pixels unless named
    client positions."""

    def __init__(self, executable, map_bytes=None, scale=1, screen=(1280, 1024), folder_name="program", wm=None):
        """Copies the executable into a fresh folder (named folder_name) beside a MyMap.txt of
        map_bytes, or with no map_bytes runs it where it is (an installed copy, say). With no
        executable only the display is started, for a command of the caller's own. wm names a
        window manager to run on the display first (openbox, icewm, fluxbox); with none, nothing
        restacks or decorates the windows. Before the session starts, a test may put files into
        folder and elsewhere, set variables of the editor's environment in extra_env (None
        removes one) and name a command to start it through in launcher."""
        self.executable, self.map_bytes, self.scale, self.screen = executable, map_bytes, scale, screen
        self.wm_name, self.wm = wm, None
        # The Windows program runs under Wine, in the prefix the test run made.
        self.wine = str(executable).endswith(".exe")
        self.client_offsets, self.titles = {}, {}
        self.root = Path(tempfile.mkdtemp(prefix="tilemap-e2e-"))
        self.folder = self.root / folder_name
        self.elsewhere = self.root / "cwd"  # the program must not care where it is started from
        self.extra_env, self.launcher = {}, []
        # Where the editor's standard error goes: "file" (read by stderr()), "broken-pipe" (a pipe
        # whose reader is gone), "closed", or "all-closed" (standard input and output too).
        self.stderr_to = "file"
        self.xvfb = self.editor = None
        self.display = None
        self.status = None

    def __enter__(self):
        try:
            self._start_xvfb()
            if self.wm_name:
                self._start_wm()
            if self.executable is not None:
                self._start_editor()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exception):
        stop(self.editor)
        stop(self.wm)
        stop(self.xvfb)
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def _start_xvfb(self):
        read_end, write_end = os.pipe()
        width, height = self.screen
        try:
            # -noreset: by default the server resets when its last client leaves, and refuses the
            # next one for a moment; each xdotool and import call is a client of its own.
            self.xvfb = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24"]
                + ["-nolisten", "tcp", "-noreset"],
                pass_fds=(write_end,),
                stdout=subprocess.DEVNULL,
                stderr=open(self.root / "xvfb.log", "wb"),
                preexec_fn=_die_with_parent,
            )
            os.close(write_end)
            write_end = -1
            number = b""
            deadline = time.monotonic() + WAIT_SECONDS
            while not number.endswith(b"\n"):
                ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
                chunk = os.read(read_end, 16) if ready else b""
                if not chunk:
                    log = (self.root / "xvfb.log").read_text(errors="replace")
                    raise Failure(f"Xvfb did not report a display number:\n{log}")
                number += chunk
        finally:
            os.close(read_end)
            if write_end >= 0:
                os.close(write_end)
        self.display = f":{int(number)}"
        wait_until(f"the display {self.display} to take clients", self._display_answers)

    def _display_answers(self):
        if self.xvfb.poll() is not None:
            log = (self.root / "xvfb.log").read_text(errors="replace")
            raise Failure(f"Xvfb on {self.display} ended (status {self.xvfb.returncode}):\n{log}")
        probe = subprocess.run(["xdotool", "getdisplaygeometry"], env=self.environment(), capture_output=True,
                               timeout=WAIT_SECONDS)
        return probe.returncode == 0

    def _start_wm(self):
        # A home of its own: window managers read and write their settings there.
        if self.wm_name == "fluxbox":
            # Its style's wallpaper needs a tool the test machine lacks, and the message box
            # fluxbox then opens would take the focus from the editor's windows.
            settings = self.root / "home" / ".fluxbox"
            settings.mkdir(parents=True, exist_ok=True)
            (settings / "overlay").write_text("background: none\n")
        self.wm = subprocess.Popen(
            [self.wm_name],
            cwd=self.root,
            env=self.environment(),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=open(self.root / "wm.log", "wb"),
            preexec_fn=_die_with_parent,
        )

        def managing():
            if self.wm.poll() is not None:
                log = (self.root / "wm.log").read_text(errors="replace")
                raise Failure(f"{self.wm_name} ended (status {self.wm.returncode}):\n{log}")
            return self.property("-root", "_NET_SUPPORTING_WM_CHECK") is not None

        wait_until(f"{self.wm_name} to manage the display", managing)
        # It announces itself before it has finished starting, and openbox drops a window mapped
        # in between: it neither manages it then nor when it takes over the windows already there,
        # which are only those on screen. A loaded machine widens that moment (the editor's windows
        # never came up, three sessions at once). So windows of our own are mapped, one after the
        # other, until one is managed; the editor starts after that.
        # Each is given twice the time of the one before, from 0.1 s: the first is dropped at once.
        patience = 0.05

        def manages_a_window():
            nonlocal patience
            patience *= 2
            with XClient(self.display) as client:
                probe = client.create_window()
                try:
                    return wait_until(f"{self.wm_name} to manage a window",
                                      lambda: self.property(probe, "WM_STATE") is not None, timeout=patience,
                                      interval=0.02)
                except Failure:
                    return False
                finally:
                    client.destroy_window(probe)

        wait_until(f"{self.wm_name} to manage a window of ours", manages_a_window, interval=0)

    def environment(self):
        private = ("XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME")
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "WAYLAND")) and key not in private}
        runtime = self.root / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        home = self.root / "home"
        home.mkdir(exist_ok=True)
        env.update(DISPLAY=self.display, QT_QPA_PLATFORM="xcb", XDG_RUNTIME_DIR=str(runtime), HOME=str(home))
        if self.wine:
            # No menu builder, which would write the prefix's menu entries into the real home.
            overrides = ";".join(filter(None, (env.get("WINEDLLOVERRIDES"), "winemenubuilder.exe=d")))
            env.update(WINEPREFIX=os.environ["TILEMAP_WINEPREFIX"], WINEDEBUG="-all", WINEDLLOVERRIDES=overrides)
        if self.scale != 1:
            env["QT_SCALE_FACTOR"] = str(self.scale)
        for key, value in self.extra_env.items():
            if value is None:
                env.pop(key, None)
            else:
                env[key] = value
        if "ASAN_OPTIONS" in env:
            # libxkbcommon-x11, in Qt's X11 start-up, strndup()s atom names that have no NUL at
            # their end: correct, but AddressSanitizer's strict string checks report it.
            env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        return env

    def _start_editor(self):
        self.elsewhere.mkdir(exist_ok=True)
        program = Path(self.executable)
        if self.map_bytes is not None:
            self.folder.mkdir(exist_ok=True)
            program = self.folder / ("tilemap-editor.exe" if self.wine else "tilemap-editor")
            shutil.copy2(self.executable, program)
            (self.folder / "MyMap.txt").write_bytes(self.map_bytes)
            self.before = folder_contents(self.folder)
        self.launch([*self.launcher, str(program)], self.elsewhere)

    def launch(self, args, cwd, enter=None, pass_fds=()):
        """Starts the editor as args in cwd; enter, if given, runs in the child just before."""

        def prepare():
            if enter:
                enter()
            if self.stderr_to == "closed":
                os.close(2)
            elif self.stderr_to == "all-closed":
                for stream in (0, 1, 2):
                    os.close(stream)
            _die_with_parent()

        self.stderr_path = self.root / "stderr.txt"
        sink = open(self.stderr_path, "wb")
        if self.stderr_to == "broken-pipe":
            reader, sink = os.pipe()
            os.close(reader)
        # The loader's process is the Windows process: its pid is the program's, its status the
        # program's.
        self.editor = subprocess.Popen(
            ([wine_loader(self.executable)] if self.wine else []) + args,
            cwd=cwd,
            env=self.environment(),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=sink,
            pass_fds=pass_fds,
            preexec_fn=prepare,
        )
        if isinstance(sink, int):
            os.close(sink)

    def native_path(self, path):
        """How the program names a file: under Wine, the Linux file system is drive Z:."""
        return "Z:" + str(path).replace("/", "\\") if self.wine else str(path)

    def stderr(self):
        return self.stderr_path.read_text(errors="replace")

    def wait_for_exit(self):
        def ended():
            return self.editor.poll() is not None

        wait_until("the editor to end", ended)
        return self.editor.returncode

    # --- X tools ---

    def xdotool(self, *args):
        result = subprocess.run(
            ["xdotool", *map(str, args)], env=self.environment(), capture_output=True, text=True, timeout=WAIT_SECONDS
        )
        if result.returncode != 0 and args[0] != "search":  # search reports "none found" by status 1
            raise Failure(f"xdotool {' '.join(map(str, args))}: {result.stderr.strip()}")
        return result.stdout

    def grab(self):
        data = subprocess.run(
            ["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"],
            env=self.environment(),
            capture_output=True,
            timeout=WAIT_SECONDS,
            check=True,
        ).stdout
        return read_ppm(data)

    def shown_windows(self):
        """Every visible window, whatever its title (or none)."""
        return [int(line) for line in self.xdotool("search", "--onlyvisible", "--name", "").split()]

    def icons(self, window):
        """The window's _NET_WM_ICON images by (width, height), each as ARGB numbers row by row."""
        text = self.property(window, "_NET_WM_ICON", form="32c") or ""
        values = [int(value) for value in text.split(",") if value.strip()]
        found = {}
        while len(values) >= 2:
            width, height = values[:2]
            found[width, height] = values[2 : 2 + width * height]
            values = values[2 + width * height :]
        return found

    def tip_below(self, x, y):
        """The width of a window shown just below the screen position (x, y) that is neither of the
        editor's two windows (a tip), or None."""
        for window in self.shown_windows():
            if window in (self.map_window, self.palette_window):
                continue
            try:
                left, top, width, height = self.geometry(window)
            except Failure:  # gone since it was listed
                continue
            if abs(left - x) < 80 and y <= top < y + 60:
                return width
        return None

    def shown_names(self):
        """The titles of the visible windows, for a failure's message."""
        names = []
        for window in self.shown_windows():
            result = subprocess.run(["xdotool", "getwindowname", str(window)], env=self.environment(),
                                    capture_output=True, text=True, timeout=WAIT_SECONDS)
            names.append(result.stdout.strip() if result.returncode == 0 else f"{window} (gone)")
        return names

    def windows(self, title):
        return [int(line) for line in self.xdotool("search", "--onlyvisible", "--name", f"^{title}$").split()]

    def window(self, title):
        """The one visible window of that title, once it is there."""

        def found():
            if self.editor.poll() is not None:
                raise Failure(f"the editor ended (status {self.editor.returncode}) before {title} showed:\n"
                              + self.stderr())
            shown = self.windows(title)
            return shown[0] if len(shown) == 1 else None

        try:
            window = wait_until(f"the window {title!r}", found)
        except Failure as failure:
            raise Failure(f"{failure}; the windows on the screen are {self.shown_names()}; the editor's standard "
                          f"error:\n{self.stderr()}\n{self.stuck_report()}") from None
        self.titles[window] = title
        if self.wine:
            # Asked while Wine itself still places the window: after an outside move it may not
            # have caught up yet.
            self.client_offset(window)
        return window

    def stuck_report(self):
        """Where the editor and the window manager are, for a window that does not come up: each
        thread's state and kernel wait, the editor's stacks (gdb, where installed), and the
        display's window tree."""
        lines = []
        for name, process in (("editor", self.editor), ("window manager", self.wm)):
            if process is None:
                continue
            lines.append(f"{name} (pid {process.pid}):")
            for task in sorted(Path(f"/proc/{process.pid}/task").glob("*")):
                try:
                    state = (task / "stat").read_text().rsplit(")", 1)[1].split()[0]
                    wchan = (task / "wchan").read_text()
                    comm = (task / "comm").read_text().strip()
                except OSError:
                    continue
                lines.append(f"  {task.name} {comm}: {state} {wchan}")
        if self.editor is not None and self.editor.poll() is None and shutil.which("gdb"):
            stacks = subprocess.run(["gdb", "-p", str(self.editor.pid), "-batch", "-ex", "thread apply all bt 12"],
                                    capture_output=True, text=True, timeout=60)
            lines.extend(line for line in stacks.stdout.splitlines() if line.startswith(("#", "Thread")))
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env=self.environment(), capture_output=True,
                              text=True, timeout=WAIT_SECONDS)
        lines.append(tree.stdout[-3000:])
        return "\n".join(lines)

    def geometry(self, window):
        """The client window's position on the screen and its size. (xdotool's getwindowgeometry
        counts a window manager's frame twice.)"""
        info = subprocess.run(["xwininfo", "-id", str(window)], env=self.environment(), capture_output=True,
                              text=True, timeout=WAIT_SECONDS)
        if info.returncode != 0:
            raise Failure(f"xwininfo -id {window}: {info.stderr.strip()}")
        values = dict(line.strip().split(": ", 1) for line in info.stdout.splitlines() if ": " in line)
        return tuple(int(values[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    # --- what the window manager publishes ---

    def property(self, window, name, form=None):
        """A property as xprop shows it (the text after "="), or None where it is not set; window
        is a window id or "-root"; form is an xprop format ("32c": numbers) in place of its own."""
        where = ["-root"] if window == "-root" else ["-id", str(window)]
        formats = ["-f", name, form] if form else []
        result = subprocess.run(["xprop", *where, "-notype", *formats, name], env=self.environment(), capture_output=True,
                                text=True, timeout=WAIT_SECONDS)
        text = result.stdout.strip()
        if result.returncode != 0 or "not found" in text or "no such atom" in text or ("=" not in text and ":" not in text):
            return None
        return text.split("=", 1)[1].strip() if "=" in text else text.split(":", 1)[1].strip()

    def atoms(self, window, name):
        value = self.property(window, name)
        return set() if value is None else {item.strip() for item in value.split(",") if item.strip()}

    def stacking(self):
        """The managed windows, bottom to top, as the window manager stacks them."""
        value = self.property("-root", "_NET_CLIENT_LIST_STACKING") or ""
        return [int(item, 16) for item in value.replace("window id #", "").split(",") if item.strip()]

    def wm_state(self, window):
        """"Normal", "Iconic" or "Withdrawn" (ICCCM WM_STATE)."""
        value = self.property(window, "WM_STATE") or ""
        return value.split("window state:", 1)[1].split()[0] if "window state:" in value else "Withdrawn"

    def send_to_root(self, window, message, *data):
        """A client message about window to the root window, as a pager or taskbar sends it; data
        are numbers or atom names."""
        send_client_message(self.display, window, message, data, to_root=True)

    def minimise(self, window):
        self.send_to_root(window, "WM_CHANGE_STATE", 3)  # IconicState

    def activate(self, window):
        self.send_to_root(window, "_NET_ACTIVE_WINDOW", 2)  # 2: from a pager, always honoured

    def maximise(self, window):
        self.send_to_root(window, "_NET_WM_STATE", 1, "_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ", 2)

    def close_through_wm(self, window):
        """A close request as a taskbar sends it: the window manager passes it on."""
        self.send_to_root(window, "_NET_CLOSE_WINDOW", 0, 2)

    def move_window(self, window, x, y):
        self.xdotool("windowmove", window, x, y)
        wait_until("the window to move", lambda: self.geometry(window)[:2] == (x, y))

    def resize_window(self, window, width, height):
        self.xdotool("windowsize", window, width, height)
        wait_until("the window to take its size", lambda: self.geometry(window)[2:] == (width, height))

    def close_window(self, window):
        """Asks the window to close as a window manager's close button does (WM_DELETE_WINDOW)."""
        send_client_message(self.display, window, "WM_PROTOCOLS", ["WM_DELETE_WINDOW"])

    # --- the two windows, laid out side by side ---

    def arrange(self):
        """Puts the map window at the top-left and the palette to its right; returns both ids."""
        self.map_window = self.window("Form1")
        self.palette_window = self.window("Form2")
        self.move_window(self.map_window, 0, 0)
        self.move_window(self.palette_window, self.geometry(self.map_window)[2] + 20, 0)
        return self.map_window, self.palette_window

    def client_to_screen(self, window, x, y):
        """A position in a window's client area (logical pixels) on the screen; without a window
        manager the client area starts at the window's own origin, except under Wine, which may
        draw a frame inside the X window: there the program's system is asked."""
        left, top, _, _ = self.geometry(window)
        dx, dy = self.client_offset(window) if self.wine else (0, 0)
        return left + dx + round(x * self.scale), top + dy + round(y * self.scale)

    def client_offset(self, window):
        if window not in self.client_offsets:
            # Asked again while it fails: once in a CI run the window the X server already showed
            # was not found by its caption yet; what the last answer said goes into the failure.
            answers = []

            def origin():
                answer = subprocess.run([wine_loader(os.environ["TILEMAP_CLIENT_ORIGIN"]),
                                         os.environ["TILEMAP_CLIENT_ORIGIN"], self.titles[window]],
                                        env=self.environment() | {"WINEDEBUG": "-all,err+all"},
                                        stdin=subprocess.DEVNULL, capture_output=True, text=True,
                                        timeout=WAIT_SECONDS)
                answers.append(answer)
                return answer.returncode == 0

            try:
                wait_until(f"the client area of {self.titles[window]}", origin, timeout=10, interval=0.2)
            except Failure:
                last = answers[-1]
                raise Failure(f"cannot find the client area of {self.titles[window]} ({len(answers)} tries, "
                              f"last status {last.returncode}): {last.stderr}") from None
            x, y = map(int, answers[-1].stdout.split())
            left, top, _, _ = self.geometry(window)
            self.client_offsets[window] = (x - left, y - top)
        return self.client_offsets[window]

    def pointer_to(self, window, x, y):
        self.xdotool("mousemove", *self.client_to_screen(window, x, y))

    def press(self):
        self.xdotool("mousedown", 1)

    def release(self):
        self.xdotool("mouseup", 1)

    def click_at(self, window, x, y):
        self.pointer_to(window, x, y)
        self.xdotool("click", 1)

    def choose_tile(self, tile):
        x, y = palette_button(tile)
        self.click_at(self.palette_window, x + 28, y + 24)

    def palette_faults(self):
        """The palette buttons that do not show their tile's picture somewhere inside them."""
        shot = self.grab()
        faults = []
        for tile, picture in enumerate(tile_pictures(self.scale)):
            left, top = self.client_to_screen(self.palette_window, *palette_button(tile))
            button = shot.crop(left, top, 57 * self.scale, 49 * self.scale)
            first = picture.row(0, 0, picture.width)
            found = any(
                button.row(bx, by, picture.width) == first
                and button.crop(bx, by, picture.width, picture.height).pixels == picture.pixels
                for by in range(button.height - picture.height + 1)
                for bx in range(button.width - picture.width + 1)
            )
            if not found:
                faults.append(tile)
        return faults

    def expect_palette(self):
        try:
            wait_until("the palette buttons", lambda: not self.palette_faults(), interval=0.1)
        except Failure:
            raise Failure(f"palette buttons without their tile picture: {self.palette_faults()}") from None

    def cell_centre(self, col, row, sx=0, sy=0):
        return TILE * col - sx + TILE // 2, TILE * row - sy + TILE // 2

    # --- what the map window shows ---

    def view_faults(self, cells, sx=0, sy=0, width=CLIENT_WIDTH, height=CLIENT_HEIGHT):
        """The cells of the view at offsets (sx, sy) that do not show their tile picture exactly
        (the part of them inside the client area), as text; empty if the view is right."""
        pictures = tile_pictures(self.scale)
        shot = self.grab()
        left, top = self.client_to_screen(self.map_window, 0, 0)
        s = self.scale
        faults = []
        for row in range(sy // TILE, min(CELLS, (sy + height) // TILE + 1)):
            for col in range(sx // TILE, min(CELLS, (sx + width) // TILE + 1)):
                x0, y0 = (TILE * col - sx) * s, (TILE * row - sy) * s
                x1, y1 = min(x0 + TILE * s, width * s), min(y0 + TILE * s, height * s)
                xa, ya = max(x0, 0), max(y0, 0)
                if xa >= x1 or ya >= y1:
                    continue
                picture = pictures[cells[row][col]]
                if any(
                    shot.row(left + xa, top + y, x1 - xa) != picture.row(xa - x0, y - y0, x1 - xa)
                    for y in range(ya, y1)
                ):
                    faults.append(f"column {col}, row {row} ({describe(shot, left + x0, top + y0, pictures)})")
        return faults

    def cell_shows(self, col, row, tile):
        """Whether the cell at (col, row) of the unscrolled view shows the tile's picture."""
        picture = tile_pictures(self.scale)[tile]
        shot = self.grab()
        left, top = self.client_to_screen(self.map_window, TILE * col, TILE * row)
        return shot.crop(left, top, picture.width, picture.height).pixels == picture.pixels

    def expect_view(self, cells, sx=0, sy=0, **size):
        """Waits until the map window shows the view; fails naming the wrong cells."""
        faults = []

        def right():
            faults[:] = self.view_faults(cells, sx, sy, **size)
            return not faults

        try:
            wait_until("the map window to show the expected view", right, interval=0.1)
        except Failure as failure:
            raise Failure(f"{failure}; wrong cells at offsets ({sx}, {sy}): " + "; ".join(faults[:12])) from None


def palette_button(tile):
    """The top-left corner of a tile's palette button (57 x 49): tiles 0 to 3 in the left column,
    4 to 8 in the right one, 56 pixels apart."""
    return (8, 8 + 56 * tile) if tile < 4 else (72, 8 + 56 * (tile - 4))


def describe(shot, x, y, pictures):
    size = pictures[0].width
    if x < 0 or y < 0 or x + size > shot.width or y + size > shot.height:
        return "partly shown, wrong"
    shown = shot.crop(x, y, size, size).pixels
    for tile, picture in enumerate(pictures):
        if picture.pixels == shown:
            return f"shows tile {tile}"
    return "shows no tile picture exactly"


def folder_contents(folder):
    """Every file under the folder, by its path inside it, with its bytes."""
    folder = Path(folder)
    return {str(path.relative_to(folder)): path.read_bytes() for path in sorted(folder.rglob("*")) if path.is_file()}


# --- input in bulk -------------------------------------------------------------------------


class XClient:
    """A connection of its own to the display that drives the pointer through the XTEST extension
    and sizes windows, so that a long drag or a run of resizes costs no process per step and
    reaches the server in order, with no pause between steps. Positions are screen pixels. Use as
    a context manager."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtest = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.x11.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
        self.xtest.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.xtest.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                       ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x11.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        self.connection = self.x11.XOpenDisplay(display.encode())
        if not self.connection:
            raise Failure(f"cannot open display {display}")
        self.root = self.x11.XDefaultRootWindow(self.connection)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.x11.XCloseDisplay(self.connection)
        return False

    def move(self, x, y):
        self.xtest.XTestFakeMotionEvent(self.connection, -1, x, y, 0)

    def create_window(self):
        """A small window of this connection's, mapped; returns its id."""
        self.x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        self.x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                                 ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                                 ctypes.c_ulong]
        self.x11.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        window = self.x11.XCreateSimpleWindow(self.connection, self.root, 0, 0, 10, 10, 0, 0, 0)
        self.x11.XMapWindow(self.connection, window)
        self.sync()
        return window

    def destroy_window(self, window):
        self.x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XDestroyWindow(self.connection, window)
        self.sync()

    def button(self, down):
        self.xtest.XTestFakeButtonEvent(self.connection, 1, 1 if down else 0, 0)

    def resize(self, window, width, height):
        self.x11.XResizeWindow(self.connection, window, width, height)

    def grab(self, x, y, width, height):
        """A rectangle of the screen as it is now, one 32-bit 0x00RRGGBB number a pixel, rows top first
        (an array of unsigned ints), in one request to the server."""
        image = self.x11.XGetImage(self.connection, self.root, x, y, width, height, 0xFFFFFFFF, 2)  # 2: ZPixmap
        if not image:
            raise Failure(f"cannot read the screen at {x}, {y}, {width} x {height}")
        try:
            fields = image.contents
            if fields.bits_per_pixel != 32:
                raise Failure(f"the screen has {fields.bits_per_pixel} bits a pixel, not 32")
            data = bytearray(ctypes.string_at(fields.data, fields.bytes_per_line * height))
            stride = fields.bytes_per_line
        finally:
            self.x11.XDestroyImage(image)
        data[3::4] = bytes(len(data) // 4)  # the byte above the colour, which the server may fill
        pixels = array.array("I")
        if stride == width * 4:
            pixels.frombytes(data)
        else:
            for line in range(height):
                pixels.frombytes(data[line * stride : line * stride + width * 4])
        return pixels

    def set_root_colour(self, colour):
        """Fills the screen behind every window with one colour (0xRRGGBB)."""
        self.x11.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
        self.x11.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSetWindowBackground(self.connection, self.root, colour)
        self.x11.XClearWindow(self.connection, self.root)
        self.sync()

    def sync(self):
        """Returns once the server has handled every request sent so far."""
        self.x11.XSync(self.connection, 0)


class _XImage(ctypes.Structure):
    """The leading fields of Xlib's XImage, up to those read here."""

    _fields_ = [
        ("width", ctypes.c_int),
        ("height", ctypes.c_int),
        ("xoffset", ctypes.c_int),
        ("format", ctypes.c_int),
        ("data", ctypes.c_void_p),
        ("byte_order", ctypes.c_int),
        ("bitmap_unit", ctypes.c_int),
        ("bitmap_bit_order", ctypes.c_int),
        ("bitmap_pad", ctypes.c_int),
        ("depth", ctypes.c_int),
        ("bytes_per_line", ctypes.c_int),
        ("bits_per_pixel", ctypes.c_int),
    ]


# --- client messages -------------------------------------------------------------------------


class _ClientMessage(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
        ("pad", ctypes.c_long * 24),  # an XEvent is 24 longs; this keeps the buffer large enough
    ]


def send_client_message(display, window, message, data, to_root=False):
    """Sends a 32-bit client message about window, to the window itself or (to_root) to the root
    window where the window manager listens; data are numbers or atom names."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    connection = x11.XOpenDisplay(display.encode())
    if not connection:
        raise Failure(f"cannot open display {display}")
    try:
        event = _ClientMessage(type=33, send_event=1, window=window, format=32)  # 33: ClientMessage
        event.message_type = x11.XInternAtom(connection, message.encode(), 0)
        for index, item in enumerate(data):
            event.data[index] = x11.XInternAtom(connection, item.encode(), 0) if isinstance(item, str) else item
        target = x11.XDefaultRootWindow(connection) if to_root else window
        mask = 0x180000 if to_root else 0  # SubstructureRedirect | SubstructureNotify
        if not x11.XSendEvent(connection, target, 0, mask, ctypes.byref(event)):
            raise Failure("XSendEvent failed")
        x11.XFlush(connection)
    finally:
        x11.XCloseDisplay(connection)


# --- Wayland -------------------------------------------------------------------------------

WAYLAND_SOCKET = "wayland-tilemap-e2e"


def start_weston(root):
    """Starts a headless weston, with no configuration of the user's, on WAYLAND_SOCKET in a
    runtime folder it makes in root; returns (weston, None), or (None, why) if it cannot run here.
    Its log is root/weston.log."""
    runtime = root / "runtime"
    runtime.mkdir(mode=0o700)
    env = {key: value for key, value in os.environ.items() if not key.startswith(("WAYLAND", "DISPLAY", "XDG_"))}
    env["XDG_RUNTIME_DIR"] = str(runtime)
    log = root / "weston.log"
    try:
        weston = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={WAYLAND_SOCKET}", "--idle-time=0", "--no-config",
             f"--log={log}"],
            env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT,
            preexec_fn=_die_with_parent,
        )
    except FileNotFoundError:
        return None, "weston is not installed"
    deadline = time.monotonic() + WAIT_SECONDS
    while not (runtime / WAYLAND_SOCKET).exists():
        if weston.poll() is not None or time.monotonic() > deadline:
            stop(weston)
            text = log.read_text(errors="replace") if log.exists() else ""
            return None, f"weston did not start (status {weston.returncode}):\n{text[-2000:]}"
        time.sleep(0.05)
    return weston, None


def wayland_environment(root):
    """The environment of a Qt client of the weston start_weston(root) started, with the client's
    protocol log (WAYLAND_DEBUG) on its standard error."""
    env = {key: value for key, value in os.environ.items() if not key.startswith(("QT_", "WAYLAND", "DISPLAY"))}
    env.update(XDG_RUNTIME_DIR=str(root / "runtime"), WAYLAND_DISPLAY=WAYLAND_SOCKET, QT_QPA_PLATFORM="wayland",
               WAYLAND_DEBUG="client")
    return env


def run(tests, argv):
    """Runs the named test: argv is [executable, name]."""
    if len(argv) != 2 or argv[1] not in tests:
        print(f"usage: {sys.argv[0]} EDITOR {{{'|'.join(tests)}}}", file=sys.stderr)
        return 2
    try:
        tests[argv[1]](argv[0])
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    print("passed")
    return 0
