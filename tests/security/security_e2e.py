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
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))

from harness import (  # noqa: E402
    PATTERN,
    WAIT_SECONDS,
    Failure,
    Session,
    _libc,
    check,
    pattern_map,
    run,
    stop,
    wait_until,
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
            wait_until("the bus monitor", lambda: self.log.stat().st_size > 0)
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


# --- everything the start-up touches --------------------------------------------------------

SYSTEM_FOLDERS = ("/usr", "/etc", "/lib", "/lib64", "/bin", "/sbin", "/proc", "/sys", "/dev", "/run", "/var",
                  "/tmp/.X11-unix")
FONT_CACHE = re.compile(r"[0-9a-f]{32}-[a-z0-9]+\.cache-\d+$")
# pid, call, then an optional directory descriptor (decoded by -y) and the quoted path.
CALL = re.compile(r'^(\d+) +(\w+)\((?:(AT_FDCWD|\d+)(?:<([^>]*)>)?, )?"((?:[^"\\]|\\.)*)"')


def touched_paths(trace, cwd):
    """(call, absolute path) for each file call in an strace -f -y log."""
    for line in trace.splitlines():
        match = CALL.match(line)
        if not match:
            continue
        _, call, _, folder, path = match.groups()
        if not path.startswith("/"):
            path = os.path.join(folder or str(cwd), path)
        yield call, os.path.normpath(path)


def inside(path, folder):
    return path == str(folder) or path.startswith(str(folder) + "/")


def audit(trace, session):
    """Prints every path the traced start-up touched outside the system's folders; returns the
    calls that touched the program's folder (but for the program and MyMap.txt) or the current
    folder."""
    allowed = {str(session.folder), str(session.folder / "tilemap-editor"), str(session.folder / "MyMap.txt")}
    outside, faults = {}, set()
    for call, path in touched_paths(trace.read_text(errors="replace"), session.elsewhere):
        if any(inside(path, folder) for folder in SYSTEM_FOLDERS) and not inside(path, session.root):
            continue
        outside.setdefault(FONT_CACHE.sub("*.cache", path), set()).add(call)
        if (inside(path, session.folder) and path not in allowed) or inside(path, session.elsewhere):
            faults.add(f"{call} {path}")
    root = str(session.root)
    print(f"Paths outside the system's folders ($ROOT = {root}: program is the map folder, cwd the current")
    print("folder, home and runtime the user's own):")
    for path, calls in sorted(outside.items()):
        print(f"  {', '.join(sorted(calls)):24} {path.replace(root, '$ROOT')}")
    return sorted(faults)


def startup_files(executable):
    """strace -f -e trace=file of a start-up from a map folder: inside the program's folder the
    editor touches only itself and MyMap.txt, and nothing in the current folder."""
    session = Session(executable, PATTERN)
    trace = session.root / "strace.log"
    if "ASAN_OPTIONS" in os.environ:
        # The leak check at exit stops the process through ptrace, which strace already holds.
        session.extra_env["ASAN_OPTIONS"] = os.environ["ASAN_OPTIONS"] + ":detect_leaks=0"
    session.launcher = ["strace", "-f", "-qq", "-y", "-e", "trace=file", "-o", str(trace)]
    with session:
        try:
            run_and_close(session)
        finally:
            faults = audit(trace, session)
        check(not faults, "the start-up touched the map folder or the current folder: " + "; ".join(faults))


TESTS = {
    "hostile-program-folder": lambda executable: hostile_folder(executable, "program"),
    "hostile-current-folder": lambda executable: hostile_folder(executable, "current"),
    "user-plugin-path": lambda executable: user_plugin_path(executable, "chosen"),
    "user-plugin-path-program-folder": lambda executable: user_plugin_path(executable, "program"),
    "no-bus": no_bus,
    "named-bus": lambda executable: real_bus(executable, "named"),
    "runtime-bus": lambda executable: real_bus(executable, "runtime"),
    "startup-files": startup_files,
}

if __name__ == "__main__":
    sys.exit(run(TESTS, sys.argv[1:]))
