# SPDX-License-Identifier: MIT
"""The installer against folders and faults a user's machine has, one row each, under Wine:
  installer_table_test.py SETUP VERSION ARCH [OTHER_SETUP]
OTHER_SETUP, the 32-bit installer, is installed over the 64-bit one in the 64-bit test.
Each row runs in a copy of one prefix made for the test (rows of one copy one after the other,
the copies side by side), in a folder of its own under C:\\. It checks the installer's exit code,
every file of the row's folder (with its SHA-256) before and after the install and after the
uninstall, the uninstall key and the Start-menu shortcut: an install that fails leaves all of them
as they were; one that succeeds is undone by the uninstaller down to what was there before, and
the uninstaller has finished when it returns. The table of what each row saw is printed."""

import hashlib
import os
import queue
import shutil
import subprocess
import sys
import threading
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import Failure, Session, check  # noqa: E402
from install_test import in_fresh_folder  # noqa: E402
from windows_package_test import PRODUCT, Prefix  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]
SAMPLE = (SOURCE / "app" / "MyMap.txt").read_bytes()
OUR_NAMES = ("tilemap-editor.exe", "MyMap.txt", "README.txt", "LICENSE.txt", "uninstall.exe")
# Files the uninstaller may leave of its own: its log of what it kept.
LOG_NAMES = ("uninstall-log.txt",)
COPIES = 4
# A new install folder: with no space, as /D= reaches the installer quoted where it has one (from
# Wine's command line), and NSIS takes /D= unquoted only.
FOLDER = "TileMapEditor"


def snapshot(folder):
    """Every entry under folder by its path: a file's SHA-256, a link's target, or a folder; links
    are never followed. None if folder does not exist."""
    if not os.path.lexists(folder):
        return None
    seen = {}
    for where, folders, files in os.walk(folder):
        for name in folders + files:
            path = Path(where) / name
            key = str(path.relative_to(folder))
            if path.is_symlink():
                seen[key] = "link to " + os.readlink(path)
            elif path.is_dir():
                seen[key] = "folder"
            else:
                seen[key] = hashlib.sha256(path.read_bytes()).hexdigest()[:12]
        folders[:] = [name for name in folders if not (Path(where) / name).is_symlink()]
    return seen


def shown(seen):
    if seen is None:
        return "(none)"
    # Long folder names are shortened to their last part: the table is for reading.
    return ", ".join(f"{Path(name).name[-24:]}={value[:8]}" for name, value in sorted(seen.items())) or "(empty)"


def short(key):
    return key if key is None or len(key) <= 60 else f"...{key[-40:]} ({len(key)} characters)"


class Row:
    """One case: make() prepares the row's folder (world) and gives the install folder; expected
    says whether the install must succeed."""

    def __init__(self, name, make, succeeds, steps=None, cleanup=None):
        self.name, self.make, self.succeeds, self.steps, self.cleanup = name, make, succeeds, steps, cleanup
        self.seen = []
        self.faults = []


class Run:
    """One row in one prefix copy: what the installer and the uninstaller did to it."""

    def __init__(self, prefix, row, world):
        self.prefix, self.row, self.world = prefix, row, world

    def say(self, what):
        self.row.seen.append(what)

    def fault(self, what):
        self.row.faults.append(what)

    def windows(self, path):
        return "C:\\" + str(Path(path).relative_to(self.prefix.path / "drive_c")).replace("/", "\\")

    def key(self):
        values = self.prefix.reg_values()
        return None if values is None else values.get("InstallLocation", "")

    def shortcut(self):
        return self.prefix.shortcut().is_file()

    def state(self):
        return snapshot(self.world), self.key(), self.shortcut()

    def install(self, setup, folder=None):
        where = folder if isinstance(folder, str) or folder is None else self.windows(folder)
        args = [str(setup), "/S"] + ([f"/D={where}"] if where is not None else [])
        result = self.prefix.wine(*args)
        return result.returncode

    def uninstall(self):
        """Runs the registered quiet uninstall command; gives its exit code, or None with none."""
        values = self.prefix.reg_values()
        if values is None or "QuietUninstallString" not in values:
            return None
        program, arguments = values["QuietUninstallString"][1:].split('"', 1)
        return self.prefix.wine(program, *arguments.split()).returncode

    def native(self, folder):
        return folder if isinstance(folder, Path) else self.world

    def expect_installed(self, folder, label):
        seen = snapshot(folder) or {}
        missing = [name for name in OUR_NAMES if name not in seen]
        if missing:
            self.fault(f"{label}: {', '.join(missing)} not installed")
        key = self.key()
        if key is None or key.lower() != self.windows(folder).lower():
            self.fault(f"{label}: the uninstall key names {short(key)!r}")
        if not self.shortcut():
            self.fault(f"{label}: no shortcut")

    def install_and_uninstall(self, setup, folder):
        """The usual row: install into folder, check, uninstall, check against before."""
        before, key_before, shortcut_before = self.state()
        code = self.install(setup, folder)
        after, key_after, shortcut_after = self.state()
        self.say(f"install {code}; key {short(key_after)!r}; shortcut {shortcut_after}; "
                 f"folder {shown(snapshot(self.native(folder)))}")
        if self.prefix.default_folder().exists():
            self.fault("the install went into the default folder")
        if not self.row.succeeds:
            if code == 0:
                self.fault("the install exited 0")
            if after != before:
                self.fault(f"a failed install changed the folder: {shown(after)}")
            if key_after != key_before or shortcut_after != shortcut_before:
                self.fault(f"a failed install left the key {short(key_after)!r}, shortcut {shortcut_after}")
            return
        if code != 0:
            self.fault(f"the install exited {code}")
            return
        self.expect_installed(folder, "installed")
        for name, value in (before or {}).items():
            if (after or {}).get(name) != value:
                self.fault(f"the install changed {name}")
        self.uninstall_back_to(before)

    def uninstall_back_to(self, before, keep=()):
        """Uninstalls; the row's folder must be as before (but for the log, and names in keep),
        the key and shortcut gone."""
        code = self.uninstall()
        after = snapshot(self.world)
        self.say(f"uninstall {code}; key {short(self.key())!r}; shortcut {self.shortcut()}; left {shown(after)}")
        if code != 0:
            self.fault(f"the uninstaller exited {code}")
        extra = {name for name in (after or {}) if Path(name).name.startswith("uninstall-log")}
        left = {name: value for name, value in (after or {}).items() if name not in extra}
        wanted = {name: value for name, value in (before or {}).items()} | dict(keep)
        if left != wanted:
            gone = sorted(set(wanted.items()) - set(left.items()))
            added = sorted(set(left.items()) - set(wanted.items()))
            self.fault(f"after the uninstall: missing or changed {gone}, added {added}")
        if self.key() is not None or self.shortcut():
            self.fault("the uninstall left the key or the shortcut")


def build_rows(setup, other_setup):
    """The table. Each make(world) gives the install folder."""
    outside = b"a file of the user's elsewhere\r\n"

    def immutable(world):
        folder = world / "locked"
        folder.mkdir()
        subprocess.run(["chattr", "+i", str(folder)], check=True)
        return folder

    def unwritable_parent(world):
        parent = world / "locked-parent"
        parent.mkdir()
        subprocess.run(["chattr", "+i", str(parent)], check=True)
        return parent / FOLDER

    def unlock(world):
        for name in ("locked", "locked-parent"):
            if (world / name).exists():
                subprocess.run(["chattr", "-i", str(world / name)], check=False)

    def long_path(length):
        def make(world):
            # C:\rowN is part of the length; the rest in folders of at most 100 characters.
            base = len("C:\\" + world.name)
            folder, remaining = world, length - base
            while remaining > 0:
                part = min(100, remaining - 1)
                if part <= 0:
                    break
                folder = folder / ("d" * part)
                remaining -= part + 1
            if remaining > 0:
                folder = Path(str(folder) + "x" * remaining)
            # The folders on the way are there: the install makes only its own.
            folder.parent.mkdir(parents=True, exist_ok=True)
            return folder

        return make

    def unicode_folder(length):
        word = "Карта-地图-🗺️"

        def make(world):
            folder = world / word
            while len(str(folder.relative_to(world))) + 12 < length - len(word):
                folder = folder / word
            folder.parent.mkdir(parents=True, exist_ok=True)
            return folder

        return make

    def users_files(world):
        folder = world / "user"
        folder.mkdir()
        for name in OUR_NAMES + LOG_NAMES:
            (folder / name).write_bytes(f"the user's own {name}\r\n".encode())
        return folder

    def empty_folder(world):
        folder = world / "empty"
        folder.mkdir()
        return folder

    def link_in_place(kind):
        def make(world):
            folder = world / kind
            folder.mkdir()
            (world / "elsewhere.txt").write_bytes(outside)
            target = folder / "README.txt"
            if kind == "symlink":
                target.symlink_to(world / "elsewhere.txt")
            elif kind == "hardlink":
                os.link(world / "elsewhere.txt", target)
            else:
                target.mkdir()
            return folder

        return make

    mounts = []

    def small_disk(world):
        folder = world / "disk"
        folder.mkdir()
        # Room for the small files but not the program.
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", str(folder)],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise Skip(f"cannot mount a small file system here: {result.stderr.strip()}")
        mounts.append(folder)
        return folder / FOLDER

    def unmount(world):
        if (world / "disk").is_mount():
            subprocess.run(["umount", str(world / "disk")], check=False)

    def twice(run, world):
        folder = run.prefix.default_folder()
        folder.parent.mkdir(parents=True, exist_ok=True)
        run.world = folder.parent
        before = snapshot(folder.parent)
        for attempt in ("first", "second"):
            code = run.install(setup)
            run.say(f"{attempt} install {code}; folder {shown(snapshot(folder))}")
            if code != 0:
                run.fault(f"the {attempt} install exited {code}")
        run.expect_installed(folder, "installed twice")
        run.uninstall_back_to(before)

    def second_folder(run, world):
        first, second = world / "first", world / "second"
        before = snapshot(world)
        code = run.install(setup, first)
        run.say(f"install into first {code}")
        (first / "MyMap.txt").write_bytes(SAMPLE.replace(b"G", b"A", 5))
        mine = snapshot(first)
        code = run.install(setup, second)
        run.say(f"install into second {code}; key {run.key()!r}; first {shown(snapshot(first))}; "
                f"second {shown(snapshot(second))}")
        # A second folder is refused: the first install stays whole and registered.
        if code == 0:
            run.fault("installing into a second folder exited 0")
        if snapshot(first) != mine or snapshot(second) is not None:
            run.fault("installing into a second folder changed the first or made the second")
        run.expect_installed(first, "after the second folder")
        # Installing again with no folder goes where the user put it.
        code = run.install(setup)
        run.say(f"install with no folder {code}; key {run.key()!r}")
        if code != 0 or snapshot(first).get("MyMap.txt") != mine["MyMap.txt"]:
            run.fault("installing again did not keep the user's map in the first folder")
        run.expect_installed(first, "installed again")
        if run.prefix.default_folder().exists():
            run.fault("installing again made a copy in the default folder")
        run.uninstall_back_to(before, keep={"first": "folder", "first/MyMap.txt": mine["MyMap.txt"]})

    def other_over(run, world):
        folder = world / "both"
        before = snapshot(world)
        for label, installer in (("64-bit", setup), ("32-bit over it", other_setup)):
            code = run.install(installer, folder)
            run.say(f"{label} install {code}")
            if code != 0:
                run.fault(f"the {label} install exited {code}")
        run.expect_installed(folder, "32-bit over 64-bit")
        run.uninstall_back_to(before)
        for log in folder.glob("uninstall-log*.txt"):
            run.say(f"log: {log.read_text(encoding='utf-16', errors='replace')}")

    def changed_files(run, world):
        folder = world / "changed"
        before = snapshot(world)
        code = run.install(setup, folder)
        run.say(f"install {code}")
        edited = SAMPLE.replace(b"G", b"A", 3)
        (folder / "MyMap.txt").write_bytes(edited)
        (folder / "README.txt").write_bytes(b"my notes\r\n")
        (folder / "notes.txt").write_bytes(b"mine\r\n")
        (world / "elsewhere.txt").write_bytes(outside)
        (folder / "LICENSE.txt").unlink()
        (folder / "LICENSE.txt").symlink_to(world / "elsewhere.txt")
        changed = snapshot(world)
        before = dict(before or {}, **{"elsewhere.txt": changed["elsewhere.txt"]})
        kept = {name: changed[name] for name in ("changed", "changed/MyMap.txt", "changed/README.txt",
                                                   "changed/notes.txt", "changed/LICENSE.txt")}
        run.uninstall_back_to(before, keep=kept)
        logs = list(folder.glob("uninstall-log*.txt"))
        log = logs[0].read_text(encoding="utf-16", errors="replace") if logs else ""
        run.say(f"log: {' | '.join(log.split(chr(13) + chr(10)))}")
        for name in ("MyMap.txt", "README.txt", "LICENSE.txt", "notes.txt"):
            if name not in log:
                run.fault(f"the log does not say why {name} was kept")

    rows = [
        Row("immutable folder", immutable, False, cleanup=unlock),
        Row("unwritable parent", unwritable_parent, False, cleanup=unlock),
        Row("path of 200", long_path(200), True),
        Row("path of 259", long_path(259), False),
        Row("path of 260", long_path(260), False),
        Row("path of 300", long_path(300), False),
        Row("path of 500", long_path(500), False),
        Row("Unicode folder", unicode_folder(40), True),
        Row("Unicode path over 300", unicode_folder(311), False),
        # What NSIS itself takes as no folder, and would replace with the default one.
        Row("relative folder", lambda world: "relative\\folder", False),
        Row("a drive's root", lambda world: "C:\\", False),
        Row("user's files of our names", users_files, False),
        Row("empty folder of the user's", empty_folder, True),
        Row("symbolic link as README.txt", link_in_place("symlink"), False),
        Row("hard link as README.txt", link_in_place("hardlink"), False),
        Row("folder as README.txt", link_in_place("folder"), False),
        Row("disk that fills", small_disk, False, cleanup=unmount),
        Row("install twice", None, True, steps=twice),
        Row("second folder", None, True, steps=second_folder),
        Row("uninstall after the user changed files", None, True, steps=changed_files),
    ]
    if other_setup:
        rows.append(Row("32-bit over 64-bit", None, True, steps=other_over))
    return rows


class Skip(Exception):
    pass


def run_row(prefix, row, index, setup):
    world = prefix.path / "drive_c" / f"row{index}"
    world.mkdir()
    run = Run(prefix, row, world)
    try:
        if row.steps:
            row.steps(run, world)
        else:
            run.install_and_uninstall(setup, row.make(world))
    except Skip as skip:
        row.seen.append(f"skipped: {skip}")
    except (Failure, subprocess.SubprocessError, OSError) as failure:
        run.fault(f"{type(failure).__name__}: {failure}")
    finally:
        if row.cleanup:
            row.cleanup(world)
        prefix.forget_install()


def table(setup, version, arch, other_setup, root):
    rows = build_rows(setup, other_setup)
    with Session(None) as display:
        template = Prefix(root / "template", arch, display)
        template.make()
        copies = [template.copy(root / f"copy{n}") for n in range(COPIES)]
        work = queue.Queue()
        for index, row in enumerate(rows):
            work.put((index, row))

        def worker(prefix):
            with prefix:
                while True:
                    try:
                        index, row = work.get_nowait()
                    except queue.Empty:
                        return
                    run_row(prefix, row, index, setup)

        threads = [threading.Thread(target=worker, args=(copy,)) for copy in copies]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    faults = []
    for row in rows:
        if not row.seen and not row.faults:
            row.faults.append("not run")
        verdict = "FAIL" if row.faults else "ok"
        print(f"| {row.name} | {verdict} | {' / '.join(row.seen)} | {' / '.join(row.faults)} |")
        faults += [f"{row.name}: {fault}" for fault in row.faults]
    check(not faults, "\n".join(faults))


def main(argv):
    if len(argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    setup, version, arch = argv[:3]
    other = Path(argv[3]) if len(argv) == 4 and Path(argv[3]).is_file() else None
    return in_fresh_folder("tilemap-installer-table-",
                           lambda root: table(Path(setup), version, arch, other, root))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
