# SPDX-License-Identifier: MIT
"""The real program started from a hostile map folder and a hostile current folder, under a
private Xvfb: nothing there may make it run code. Usage: security_e2e.py EDITOR TEST.

The marker plugins (built from markerplugin.cpp, folder given by TILEMAP_MARKERS) leave a file
"<plugin>.loaded" when a process loads them. "startup-files" is also the audit to run by hand: it
prints every path the start-up touches outside the system's folders."""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from harness import (  # noqa: E402
    ASSETS,
    PATTERN,
    Image,
    WAIT_SECONDS,
    Failure,
    Session,
    XClient,
    _libc,
    check,
    map_text,
    pattern_map,
    run,
    stop,
    wait_until,
    wine_loader,
)

# Each kind of plugin folder Qt searches, with the name of a plugin it might look for there. The
# markers' keys name what the environment below makes Qt ask for: the xcb platform, the KDE theme
# and its Breeze style, the fcitx input method, the bmp reader of the tile pictures, and any
# accessibility bridge (Qt loads them all).
PLUGINS = {
    "platforms": "libqxcb.so",
    "platformthemes": "libqkde.so",
    "platforminputcontexts": "libfcitxplatforminputcontextplugin.so",
    "styles": "libbreeze.so",
    "imageformats": "libqbmp.so",
    "accessiblebridge": "libqspiaccessiblebridge.so",
    "iconengines": "libqsvgicon.so",
}
# A KDE desktop with an input method: the theme, style and input context plugins are then looked
# for by name, and the system's Qt has none of those.
DESKTOP = {"XDG_CURRENT_DESKTOP": "KDE", "KDE_SESSION_VERSION": "5", "QT_IM_MODULE": "fcitx"}


def plant(folder, kinds=tuple(PLUGINS), hostile=True):
    """A marker plugin of each kind where Qt looks without a qt.conf (the folder itself). If
    hostile, also a qt.conf that sends Qt's plugin search to a folder of more of them, and a
    stand-in for the Qt library the program needs, which the dynamic loader would take from a
    folder the program's run path names."""
    markers = Path(os.environ["TILEMAP_MARKERS"])
    bases = [folder, folder / "plugins"] if hostile else [folder]
    for base in bases:
        for kind in kinds:
            (base / kind).mkdir(parents=True, exist_ok=True)
            shutil.copy2(markers / kind / f"libmarker-{kind}.so", base / kind / PLUGINS[kind])
    if hostile:
        for name in ("qt.conf", "qt6.conf"):
            (folder / name).write_text("[Paths]\nPrefix = .\nPlugins = plugins\n")
        shutil.copy2(markers / "library" / "libmarker-library.so", folder / "libQt6Widgets.so.6")


def marks(folder):
    return sorted(str(path.relative_to(folder)) for path in Path(folder).rglob("*.loaded"))


def run_and_close(session):
    """The editor shows the map and the palette, and ends with status 0 when closed."""
    mapw, _ = session.arrange()
    session.expect_view(pattern_map())
    session.expect_palette()
    session.close_window(mapw)
    status = session.wait_for_exit()
    check(status == 0, f"the editor ended with status {status}:\n{session.stderr()}")


# --- plugins and qt.conf --------------------------------------------------------------------


def hostile_folder(executable, where):
    """qt.conf, plugins of every kind and a Qt library in the program's folder or the current
    folder: the editor starts normally and loads none of them."""
    session = Session(executable, PATTERN)
    session.extra_env.update(DESKTOP)
    plant(session.folder if where == "program" else session.elsewhere)
    with session:
        try:
            run_and_close(session)
        except Failure as failure:
            raise Failure(f"{failure}\nplanted code that ran: {marks(session.root)}") from None
        check(not marks(session.root), f"planted code ran: {marks(session.root)}")


def user_plugin_path(executable, where):
    """QT_PLUGIN_PATH is the user's own choice and stays honoured, also when it names the
    program's folder."""
    session = Session(executable, PATTERN)
    chosen = session.folder if where == "program" else session.root / "chosen"
    # No platform plugin: a marker would stand in for the real one, and nothing would start.
    plant(chosen, kinds=[kind for kind in PLUGINS if kind != "platforms"], hostile=False)
    session.extra_env.update(DESKTOP, QT_PLUGIN_PATH=str(chosen))
    with session:
        run_and_close(session)
        check(marks(chosen), "no plugin of the folder QT_PLUGIN_PATH names was loaded")


# --- the session bus ------------------------------------------------------------------------

_PR_SET_CHILD_SUBREAPER = 36


def orphans():
    """Processes left with this one as their parent: with this process a subreaper, whatever
    the editor started and left behind ends up here."""
    found = {}
    for stat in Path("/proc").glob("[0-9]*/stat"):
        try:
            fields = stat.read_text().rsplit(")", 1)[1].split()
            command = (stat.parent / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
        except (OSError, IndexError):
            continue
        if int(fields[1]) == os.getpid() and fields[0] != "Z":
            found[int(stat.parent.name)] = command.strip()
    return found


def end_orphans():
    """Ends the processes orphans() finds, by their pid, and reaps them; returns what they were."""
    found = orphans()
    for pid in found:
        os.kill(pid, signal.SIGKILL)
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        try:
            if os.waitpid(-1, os.WNOHANG) == (0, 0):
                time.sleep(0.05)
        except ChildProcessError:
            break
    return found


def no_bus(executable):
    """With no session bus anywhere, the editor starts none that outlives it."""
    _libc.prctl(_PR_SET_CHILD_SUBREAPER, 1)
    session = Session(executable, PATTERN)
    session.extra_env.update(DBUS_SESSION_BUS_ADDRESS=None)
    try:
        with session:
            run_and_close(session)
        check(not orphans(), f"processes outlived the editor: {list(orphans().values())}")
    finally:
        end_orphans()


class PrivateBus:
    """A session bus of the test's own on a socket path, and a monitor of its traffic."""

    def __init__(self, socket):
        self.socket = Path(socket)
        self.daemon = self.monitor = None

    def __enter__(self):
        folder = self.socket.parent
        folder.mkdir(mode=0o700, parents=True, exist_ok=True)
        config = folder.parent / "bus.conf"
        config.write_text(
            "<busconfig><type>session</type>"
            f"<listen>unix:path={self.socket}</listen>"
            "<policy context='default'><allow send_destination='*' eavesdrop='true'/>"
            "<allow eavesdrop='true'/><allow own='*'/></policy></busconfig>"
        )
        try:
            self.daemon = subprocess.Popen(["dbus-daemon", f"--config-file={config}", "--nofork"],
                                           stdout=subprocess.DEVNULL, stderr=open(folder.parent / "bus.log", "wb"))
            wait_until("the session bus", self.socket.exists)
            self.address = f"unix:path={self.socket}"
            self.log = folder.parent / "monitor.log"
            self.monitor = subprocess.Popen(["dbus-monitor", "--address", self.address],
                                            stdout=open(self.log, "wb"), stderr=subprocess.STDOUT)
            # The monitor has its name taken away once it monitors; what comes before is not seen.
            wait_until("the bus monitor", lambda: "member=NameLost" in self.traffic())
        except BaseException:
            self.__exit__()
            raise
        return self

    def __exit__(self, *exception):
        stop(self.monitor)
        stop(self.daemon)
        return False

    def traffic(self):
        return self.log.read_text(errors="replace")


def real_bus(executable, where):
    """Over a real session bus, named in the environment or in the user's runtime folder, the
    editor still offers accessibility: it asks the bus for the accessibility bus."""
    session = Session(executable, PATTERN)
    socket = session.root / "runtime" / "bus" if where == "runtime" else session.root / "named" / "socket"
    with PrivateBus(socket) as bus:
        session.extra_env.update(DBUS_SESSION_BUS_ADDRESS=bus.address if where == "named" else None)
        with session:
            session.arrange()
            wait_until("the editor to ask the session bus for the accessibility bus",
                       lambda: "org.a11y.Bus" in bus.traffic())
            session.close_window(session.map_window)
            check(session.wait_for_exit() == 0, f"the editor failed:\n{session.stderr()}")


class SilentBus:
    """A socket that takes every connection and never says a word, as a hung session bus does;
    counts the connections it took."""

    def __init__(self, path):
        self.path = Path(path)
        self.taken = []

    def __enter__(self):
        self.path.parent.mkdir(mode=0o700, parents=True, exist_ok=True)
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(str(self.path))
        self.listener.listen(16)
        threading.Thread(target=self._take, daemon=True).start()
        return self

    def _take(self):
        try:
            while True:
                self.taken.append(self.listener.accept()[0])
        except OSError:  # closed
            pass

    def __exit__(self, *exception):
        self.listener.close()
        for connection in self.taken:
            connection.close()
        return False


def silent_bus(executable):
    """A session bus that takes the connection and never answers, in the user's runtime folder or
    named in the environment: the editor starts as with no bus at all, and ends when closed."""
    for where in ("runtime", "named"):
        session = Session(executable, PATTERN)
        path = session.root / "runtime" / "bus" if where == "runtime" else session.root / "named" / "socket"
        with SilentBus(path) as bus:
            session.extra_env.update(DBUS_SESSION_BUS_ADDRESS=f"unix:path={path}" if where == "named" else None)
            with session:
                try:
                    run_and_close(session)
                except Failure as failure:
                    raise Failure(f"a silent bus {where}: {failure}") from None
            check(bus.taken, f"the editor never connected to the silent bus {where}")


# --- everything the start-up touches --------------------------------------------------------

SYSTEM_FOLDERS = ("/usr", "/etc", "/lib", "/lib64", "/bin", "/sbin", "/proc", "/sys", "/dev", "/run", "/var",
                  "/tmp/.X11-unix")
FONT_CACHE = re.compile(r"[0-9a-f]{32}-[a-z0-9]+\.cache-\d+$")
# pid, call, then an optional directory descriptor (decoded by -y) and the quoted path.
CALL = re.compile(r'^(\d+) +(\w+)\((?:(AT_FDCWD|\d+)(?:<([^>]*)>)?, )?"((?:[^"\\]|\\.)*)"')


def unquoted(text):
    """A string as strace quotes it, as it is."""
    def character(escape):
        code = escape.group(1)
        if code.startswith("x"):
            return chr(int(code[1:], 16))
        if code[0] in "01234567":
            return chr(int(code, 8))
        return {"n": "\n", "t": "\t", "r": "\r", "v": "\v", "f": "\f"}.get(code, code)

    return re.sub(r"\\(x[0-9a-fA-F]{2}|[0-7]{1,3}|.)", character, text)


def touched_paths(trace, cwd):
    """(call, absolute path) for each file call in an strace -f -y log."""
    for line in trace.splitlines():
        match = CALL.match(line)
        if not match:
            continue
        _, call, _, folder, path = match.groups()
        path = unquoted(path)
        if not path.startswith("/"):
            path = os.path.join(folder or str(cwd), path)
        yield call, os.path.normpath(path)


def inside(path, folder):
    return path == str(folder) or path.startswith(str(folder) + "/")


def audit(trace, session, report=True):
    """Prints (if report) every path the traced start-up touched outside the system's folders;
    returns the calls that touched the program's folder (but for the program and MyMap.txt) or the
    current folder."""
    allowed = {str(session.folder), str(session.folder / "tilemap-editor"), str(session.folder / "MyMap.txt")}
    outside, faults = {}, set()
    for call, path in touched_paths(trace.read_text(errors="replace"), session.elsewhere):
        if any(inside(path, folder) for folder in SYSTEM_FOLDERS) and not inside(path, session.root):
            continue
        outside.setdefault(FONT_CACHE.sub("*.cache", path), set()).add(call)
        if (inside(path, session.folder) and path not in allowed) or inside(path, session.elsewhere):
            faults.add(f"{call} {path}")
    if not report:
        return sorted(faults)
    root = str(session.root)
    print(f"Paths outside the system's folders ($ROOT = {root}: program is the map folder, cwd the current")
    print("folder, home and runtime the user's own):")
    for path, calls in sorted(outside.items()):
        print(f"  {', '.join(sorted(calls)):24} {path.replace(root, '$ROOT')}")
    return sorted(faults)


def trace_files(session, trace):
    """Starts the session's editor under strace -f -e trace=file, writing to trace."""
    if "ASAN_OPTIONS" in os.environ:
        # The leak check at exit stops the process through ptrace, which strace already holds.
        session.extra_env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"
    session.launcher = ["strace", "-f", "-qq", "-y", "-e", "trace=file", "-o", str(trace)]


def startup_files(executable):
    """strace -f -e trace=file of a start-up from a map folder: inside the program's folder the
    editor touches only itself and MyMap.txt, and nothing in the current folder."""
    session = Session(executable, PATTERN)
    trace = session.root / "strace.log"
    trace_files(session, trace)
    with session:
        try:
            run_and_close(session)
        finally:
            faults = audit(trace, session)
        check(not faults, "the start-up touched the map folder or the current folder: " + "; ".join(faults))


# --- text that looks like markup -------------------------------------------------------------

BOX_TITLE = "^Tile [Mm]ap [Ee]ditor$"
# Folder names a map folder might come with, each with what it would make a box that takes its
# text as markup touch or do: read a device without end, open a FIFO in the current folder (and
# wait for ever), decode a file from the current folder, show text of its own, or hand a file of
# the current folder to xdg-open when clicked.
MARKUP = {
    "image-without-end": ('<img src="/dev/zero">', "/dev/zero"),
    "fifo-in-current-folder": ('<img src="pipe">', "pipe"),
    "image-in-current-folder": ('<img src="evil.png">', "evil.png"),
    "text-of-its-own": ("<h1>All is well, press OK<br><font color=white size=1>", None),
    "link": ('<a href="run.sh">run.sh</a>', "run.sh"),
}


class MarkupSession(Session):
    """The editor in a map folder of the given name, started from a current folder holding a FIFO,
    an image and a script, with a stand-in xdg-open on PATH that leaves a mark; under strace."""

    def __init__(self, executable, folder_name, map_bytes):
        super().__init__(executable, map_bytes, folder_name=folder_name)
        self.mark = self.root / "xdg-open.used"
        self.trace = self.root / "strace.log"
        tools = self.root / "bin"
        tools.mkdir()
        (tools / "xdg-open").write_text(f"#!/bin/sh\necho \"$@\" >> '{self.mark}'\n")
        (tools / "xdg-open").chmod(0o755)
        self.extra_env["PATH"] = f"{tools}:{os.environ['PATH']}"
        trace_files(self, self.trace)

    def _start_editor(self):
        self.elsewhere.mkdir()
        os.mkfifo(self.elsewhere / "pipe")
        shutil.copy2(ASSETS / "tile0.bmp", self.elsewhere / "evil.png")
        (self.elsewhere / "run.sh").write_text(f"#!/bin/sh\ntouch '{self.mark}'\n")
        self.folder.mkdir(parents=True)
        program = self.folder / "tilemap-editor"
        shutil.copy2(self.executable, program)
        if self.map_bytes is not None:
            (self.folder / "MyMap.txt").write_bytes(self.map_bytes)
        self.launch([*self.launcher, str(program)], self.elsewhere)

    def editor_process(self):
        """The editor's pid: strace's child."""
        children = Path(f"/proc/{self.editor.pid}/task/{self.editor.pid}/children")
        found = children.read_text().split() if children.exists() else []
        return int(found[0]) if found else None

    def peak_memory_mib(self):
        """The editor's peak resident memory so far, in MiB; 0 before it runs and after it ended."""
        editor = self.editor_process()
        try:
            status = Path(f"/proc/{editor}/status").read_text() if editor else ""
        except OSError:  # ended since it was listed
            status = ""
        # None before it has started, nor once it has ended (a zombie's status has no memory).
        peak = re.search(r"^VmHWM:\s+(\d+) kB", status, re.M)
        return int(peak.group(1)) / 1024 if peak else 0


def box_image(session, box):
    """The box's pixels as the screen shows them, (0, 0, 0) where the box is off the screen."""
    left, top, width, height = session.geometry(box)
    screen = session.grab()
    rows = []
    for y in range(top, top + height):
        row = bytearray(3 * width)
        if 0 <= y < screen.height:
            start, end = max(left, 0), min(left + width, screen.width)
            if start < end:
                row[3 * (start - left) : 3 * (end - left)] = screen.row(start, y, end - start)
        rows.append(bytes(row))
    return Image(width, height, b"".join(rows)), (max(-left, 0), max(-top, 0))


def settled_box_image(session, box):
    """The box's pixels once it has finished drawing: the same in two grabs a moment apart."""
    previous = [None]

    def settled():
        image = box_image(session, box)
        same = previous[0] is not None and image[0].pixels == previous[0][0].pixels
        previous[0] = image
        return image if same else None

    return wait_until("the box to finish drawing", settled, interval=0.15)


def blacked_out(image, left, top):
    """The image with its first columns and rows black, as off the screen."""
    rows = [bytes(3 * image.width) if y < top else bytes(3 * left) + image.row(left, y, image.width - left)
            for y in range(image.height)]
    return Image(image.width, image.height, b"".join(rows))


def plain_box_image(session, icon, text):
    """How Qt's own box, set to plain text, shows the text: on the same display, alone on it."""
    box_program = subprocess.Popen([os.environ["TILEMAP_PLAINBOX"], icon, "Tile Map Editor", text],
                                   env=session.environment(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        box = wait_until("the plain-text box", lambda: (session.windows("Tile Map Editor") or [None])[0])
        return settled_box_image(session, box)[0]
    finally:
        stop(box_program)


def click_across(session, box):
    """Clicks over the upper half of the box right of the icon, where its text is; the button row
    below stays untouched."""
    left, top, width, height = session.geometry(box)
    with XClient(session.display) as pointer:
        for y in range(top + 6, top + height // 2, 6):
            for x in range(left + 56, left + width - 8, 10):
                pointer.move(x, y)
                pointer.button(True)
                pointer.button(False)
        pointer.sync()
    time.sleep(0.5)  # for a program that a click started to leave its mark


def shown_and_harmless(session, box, name):
    """The box's pixels and its text, once memory and clicks on it are found harmless."""
    shown = settled_box_image(session, box)
    text = session.stderr().split("tilemap-editor: ", 1)[1].split("\n", 1)[0]
    text = text[0].upper() + text[1:]
    peak = session.peak_memory_mib()
    check(peak < 100, f"{name!r}: the editor's peak memory is {peak:.0f} MiB")
    click_across(session, box)
    check(not session.mark.exists(), f"{name!r}: a click on the box ran xdg-open")
    return shown, text


def answer(session, box):
    session.xdotool("windowfocus", "--sync", box)

    def gone():
        if session.windows(BOX_TITLE):
            session.xdotool("key", "Return")
            return False
        return True

    wait_until("the box to go on Return", gone, interval=0.5)


def markup_case(executable, name, target, map_bytes, icon):
    session = MarkupSession(executable, name, map_bytes)
    with session:
        started = time.monotonic()

        def shown():
            if session.editor.poll() is not None:
                raise Failure(f"{name!r}: the editor ended (status {session.editor.returncode}) before any box"
                              f" showed:\n{session.stderr()}")
            peak = session.peak_memory_mib()
            check(peak < 100, f"{name!r}: the editor's peak memory is {peak:.0f} MiB before any box shows")
            return (session.windows(BOX_TITLE) or [None])[0]

        try:
            box = wait_until("the message box", shown)
        except Failure as failure:
            raise Failure(f"{name!r}: {failure}") from None
        print(f"{name!r}: the box is up {time.monotonic() - started:.2f} s after the start")
        (shown, hidden), text = shown_and_harmless(session, box, name)
        if map_bytes is None:
            answer(session, box)
            status = session.wait_for_exit()
            check(status == 1, f"{name!r}: the editor ended with status {status}, not 1:\n{session.stderr()}")
        else:
            session.close_window(session.window("Form1"))
            status = session.wait_for_exit()
            check(status == 0, f"{name!r}: the editor ended with status {status}, not 0:\n{session.stderr()}")
        expected = plain_box_image(session, icon, text)
        if hidden != (0, 0):  # a notice centred over a map window at the screen's edge
            expected = blacked_out(expected, *hidden)
        check(shown.width == expected.width and shown.height == expected.height and shown.pixels == expected.pixels,
              f"{name!r}: the box ({shown.width} x {shown.height}) does not show {text!r} as plain text"
              f" ({expected.width} x {expected.height})")
        faults = audit(session.trace, session, report=False)
        if target:
            named = target if target.startswith("/") else str(session.elsewhere / target)
            faults += [f"{call} {path}" for call, path in touched_paths(session.trace.read_text(errors="replace"),
                                                                       session.elsewhere) if path == named]
        check(not faults, f"{name!r}: the editor touched " + "; ".join(faults))


def markup_cases(executable, map_bytes, icon):
    failures = []
    for name, target in MARKUP.values():
        try:
            markup_case(executable, name, target, map_bytes, icon)
        except Failure as failure:
            failures.append(str(failure))
    check(not failures, "\n".join(failures))


def markup_in_fatal_message(executable):
    """No MyMap.txt in a folder whose name looks like markup: the message box names the path."""
    markup_cases(executable, None, "critical")


def markup_in_notice(executable):
    """Cells of "<" in a map in such a folder: the notice quotes the character."""
    markup_cases(executable, ("<" * 21 + "\r\n").encode() * 21, "warning")


# --- control characters in outside text -----------------------------------------------------------

# A map folder's name that would set a terminal's title, clear it, forge a line of ours, back up,
# ring, break a box's lines and reverse the rest of its message, and that ends in a byte that is
# no UTF-8; beside it, the name as the program must write it. Windows' names hold no C0 controls:
# there the name has C1 and bidirectional controls.
CONTROL_NAMES = {
    "linux": (b"maps \x1b]0;owned\x07 \x1b[2J\rtilemap-editor: fine\n\x08\tbox \xe2\x80\xaeevil \xff",
              r"maps \x1b]0;owned\x07 \x1b[2J\rtilemap-editor: fine\n\x08\tbox \u202eevil \xff"),
    "windows": ("maps \u009b2J \u0085 \u202eevil \u2066x", r"maps \u009b2J \u0085 \u202eevil \u2066x"),
}
# A C0 control or DEL, a C1 control, or a bidirectional control or separator.
RAW_CONTROL = re.compile("[\x00-\x09\x0b-\x1f\x7f-\x9f\u061c\u200e\u200f\u2028-\u202e\u2066-\u2069]")


def controls_in_fatal_message(executable):
    """A map whose fifth line is short, in a folder whose name holds control characters: standard
    error says so in one line with each of them escaped and nothing raw, and the box shows the same
    text with the path between isolates (Linux: pixel for pixel as Qt's own plain-text box shows
    it; Windows: the box's own text)."""
    wine = executable.endswith(".exe")
    name, shown = CONTROL_NAMES["windows" if wine else "linux"]
    rows = [bytes(row) for row in map_text(pattern_map()).encode().split(b"\r\n")]
    rows[4] = rows[4][:20]
    session = Session(executable, b"\r\n".join(rows), folder_name=os.fsdecode(name) if isinstance(name, bytes) else name)
    with session:
        box = session.window("Tile Map Editor")
        separator = "\\" if wine else "/"
        path = session.native_path(session.root) + separator + shown + separator + "MyMap.txt"
        problem = ", line 5, column 21 (counting from 1): the line ends after 20 characters, but every line needs 21 characters"
        said = session.stderr_path.read_bytes()
        text = said.decode("utf-8", errors="replace")
        if wine:  # the C runtime ends its lines with CR LF
            text = text.replace("\r\n", "\n")
        check("\ufffd" not in text and not RAW_CONTROL.search(text.replace("\n", "")),
              f"standard error holds raw control characters or bytes that are no UTF-8: {said!r}")
        lines = [line for line in text.splitlines() if line.startswith("tilemap-editor: ")]
        check(lines == [f"tilemap-editor: {path}{problem}"], f"standard error is not the one line {path + problem!r}: {said!r}")
        expected = "\u2068" + path + "\u2069" + problem
        if wine:
            helper = os.environ["TILEMAP_BOX_TEXT"]
            answer = subprocess.run([wine_loader(helper), helper, "Tile Map Editor"], env=session.environment(),
                                    stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=WAIT_SECONDS)
            check(answer.returncode == 0, f"the box's text cannot be read: {answer.stderr}")
            boxed = bytes.fromhex(answer.stdout.strip()).decode("utf-16-be")
            check(boxed == expected, f"the box shows {boxed!r}, not {expected!r}")
        else:
            image = settled_box_image(session, box)[0]
        dismiss(session, box)
        status = session.wait_for_exit()
        check(status == 1, f"the editor ended with status {status}, not 1")
        if not wine:
            plain = plain_box_image(session, "critical", expected)
            check(image.width == plain.width and image.height == plain.height and image.pixels == plain.pixels,
                  f"the box ({image.width} x {image.height}) does not show {expected!r} as plain text"
                  f" ({plain.width} x {plain.height})")


def dismiss(session, box):
    """Return on the box, until it goes (Wine activates a box a moment after X focuses it)."""
    left, top, width, height = session.geometry(box)
    session.xdotool("mousemove", "--sync", left + width // 2, top + height // 2)
    answer(session, box)


TESTS = {
    "hostile-program-folder": lambda executable: hostile_folder(executable, "program"),
    "hostile-current-folder": lambda executable: hostile_folder(executable, "current"),
    "user-plugin-path": lambda executable: user_plugin_path(executable, "chosen"),
    "user-plugin-path-program-folder": lambda executable: user_plugin_path(executable, "program"),
    "no-bus": no_bus,
    "silent-bus": silent_bus,
    "named-bus": lambda executable: real_bus(executable, "named"),
    "runtime-bus": lambda executable: real_bus(executable, "runtime"),
    "startup-files": startup_files,
    "markup-in-fatal-message": markup_in_fatal_message,
    "markup-in-notice": markup_in_notice,
    "controls-in-fatal-message": controls_in_fatal_message,
}

if __name__ == "__main__":
    sys.exit(run(TESTS, sys.argv[1:]))
