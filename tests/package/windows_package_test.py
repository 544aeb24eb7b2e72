# SPDX-License-Identifier: MIT
"""What Windows users download, under Wine, each as a user meets it.
  zip ZIP VERSION ARCH        the portable ZIP: one folder of the four files, README.txt and
                              LICENSE.txt with CRLF line ends; unpacked into a folder whose name is
                              not ASCII and started from there, it shows the sample map.
  installer SETUP VERSION ARCH
                              the installer, in a prefix of its own made for the test: a silent
                              install puts the files, the Start-menu shortcut and the uninstall key
                              in place, the installed program shows the sample map, the same
                              installer over it again works, and a silent uninstall has left
                              nothing behind once it returns; then a MyMap.txt the user edited stays, and the
                              uninstaller says so.
The prefix of the ZIP case is TILEMAP_WINEPREFIX (the test run's)."""

import os
import shutil
import subprocess
import sys
import time
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from harness import WAIT_SECONDS, Failure, Session, check, read_map, stop  # noqa: E402
from install_test import in_fresh_folder  # noqa: E402

SOURCE = Path(__file__).resolve().parents[2]
SAMPLE = (SOURCE / "app" / "MyMap.txt").read_bytes()
FILES = {"tilemap-editor.exe", "MyMap.txt", "README.txt", "LICENSE.txt"}
PRODUCT = "Tile Map Editor"
KEY = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\io.github.tilemapeditor.TileMapEditor"
# Not ASCII, and not in any one ANSI code page: only UTF-16 names reach it.
FOLDER_NAME = "Карта ñ 地图"
# No .NET or HTML engine to offer, and no menu builder writing into the user's real home.
WINE_OVERRIDES = "mscoree,mshtml=;winemenubuilder.exe=d"


def shows_sample_map(executable, prefix):
    """Starts the program where it lies, checks it shows the sample map, and closes it."""
    os.environ["TILEMAP_WINEPREFIX"] = str(prefix)
    with Session(executable) as session:
        windows = session.arrange()
        session.expect_view(read_map(SAMPLE.decode()))
        session.close_window(windows[0])
        status = session.wait_for_exit()
        check(status == 0, f"{executable} ended with status {status}:\n{session.stderr()}")


def crlf_text(path):
    data = path.read_bytes()
    check(data.count(b"\r\n") == data.count(b"\n") > 0, f"{path.name} does not end every line with CR LF")
    return data.decode("utf-8")


def check_documents(folder, version, arch):
    readme = crlf_text(folder / "README.txt")
    for words in (f"{PRODUCT} {version}", "32-bit" if arch == "win32" else "64-bit", "Windows 7",
                  "MyMap.txt", r"%LOCALAPPDATA%\Programs" + "\\" + PRODUCT, "does not save", "MIT"):
        check(words in readme, f"README.txt does not say {words!r}")
    licence = crlf_text(folder / "LICENSE.txt")
    check(licence.startswith("MIT License") and "Permission is hereby granted" in licence,
          "LICENSE.txt is not the MIT licence")


def check_zip(archive, version, arch, root):
    top = f"tilemap-editor-{version}-{arch}"
    with zipfile.ZipFile(archive) as opened:
        names = {name.rstrip("/") for name in opened.namelist()}
        check(names - {top} == {f"{top}/{name}" for name in FILES}, f"{archive.name} holds {sorted(names)}")
        target = root / FOLDER_NAME
        opened.extractall(target)
    folder = target / top
    check((folder / "MyMap.txt").read_bytes() == SAMPLE, "the ZIP's MyMap.txt is not the sample map")
    check_documents(folder, version, arch)
    shows_sample_map(folder / "tilemap-editor.exe", os.environ["TILEMAP_WINEPREFIX"])


class Prefix:
    """A Wine prefix of its own for the installer (made after the packages, so a 64-bit one has
    its 32-bit half), on a display of the caller's. It leaves the user's home alone: the menu
    builder is off, HOME is a folder beside the prefix, and the prefix's Desktop, Documents and
    the like are folders of its own, not links into that home. Used as a context manager, it
    keeps a server up while it is entered."""

    def __init__(self, path, arch, display):
        self.path, self.arch, self.display = path, arch, display
        self.home = path.with_name(path.name + "-home")
        env = {key: value for key, value in os.environ.items() if not key.startswith("XDG_")}
        self.env = dict(env, WINEPREFIX=str(path), WINEARCH=arch, WINEDEBUG="-all", HOME=str(self.home),
                        WINEDLLOVERRIDES=WINE_OVERRIDES, DISPLAY=display.display)

    def make(self):
        self.home.mkdir(parents=True)
        result = self.run("wineboot", "-i", timeout=120)
        check(result.returncode == 0, f"wineboot failed: {result.stderr}")
        self.run("wineserver", "-w", timeout=120)
        for entry in self.user_folder().iterdir():
            if entry.is_symlink():
                entry.unlink()
                entry.mkdir()
        return self

    def copy(self, path):
        """A copy of this prefix (its server down): Wine's own DLLs, which nothing writes, as hard
        links, the rest copied."""
        windows = self.path / "drive_c" / "windows"

        def link_or_copy(source, target):
            if Path(source).is_relative_to(windows) and source.endswith(".dll"):
                os.link(source, target)
            else:
                shutil.copy2(source, target)

        shutil.copytree(self.path, path, symlinks=True, copy_function=link_or_copy)
        copy = Prefix(path, self.arch, self.display)
        copy.home.mkdir()
        return copy

    def __enter__(self):
        # The server and the helpers the first program starts (which keep running with it) go
        # into the background with no output of theirs waited for; later programs start at once.
        for command in (["wineserver", "-p"], ["wine", "cmd", "/c", "exit"]):
            subprocess.run(command, env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=WAIT_SECONDS * 3)
        return self

    def __exit__(self, *exception):
        self.run("wineserver", "-k")
        return False

    def run(self, *args, timeout=WAIT_SECONDS * 3):
        return subprocess.run(list(args), env=self.env, stdin=subprocess.DEVNULL, capture_output=True,
                              text=True, timeout=timeout)

    def wine(self, *args):
        return self.run("wine", *args)

    def user_folder(self):
        users = self.path / "drive_c" / "users"
        return next(path for path in users.iterdir() if path.name != "Public")

    def default_folder(self):
        return self.user_folder() / "AppData" / "Local" / "Programs" / PRODUCT

    def shortcut(self):
        return (self.user_folder() / "AppData" / "Roaming" / "Microsoft" / "Windows" / "Start Menu" / "Programs"
                / f"{PRODUCT}.lnk")

    def forget_install(self):
        """Takes away the key, the shortcut and the default folder, for the next case."""
        self.wine("reg", "delete", KEY, "/f")
        self.shortcut().unlink(missing_ok=True)
        shutil.rmtree(self.default_folder(), ignore_errors=True)

    def reg_values(self):
        """The uninstall key's values by name (as reg query shows them), or None where the key is
        missing. Read through reg export, whose file is UTF-16: reg query's output is in the ANSI
        code page, which has no room for every folder name."""
        exported = self.path / "drive_c" / "key.reg"
        exported.unlink(missing_ok=True)
        result = self.wine("reg", "export", KEY, "C:\\key.reg", "/y")
        if result.returncode != 0 or not exported.exists():
            return None
        values = {}
        for line in exported.read_text(encoding="utf-16").splitlines():
            if not line.startswith('"') or "=" not in line:
                continue
            name, value = line.split("=", 1)
            if value.startswith("dword:"):
                value = hex(int(value[6:], 16))
            else:
                value = value[1:-1].replace("\\\\", "\\").replace('\\"', '"')
            values[name[1:-1]] = value
        return values


def windows_path(prefix, path):
    return "C:\\" + str(path.relative_to(prefix.path / "drive_c")).replace("/", "\\")


def check_installed(prefix, version, folder, shortcut):
    check(folder.is_dir() and FILES | {"uninstall.exe"} <= {p.name for p in folder.iterdir()},
          f"installed: {sorted(p.name for p in folder.iterdir()) if folder.is_dir() else 'nothing'}")
    check((folder / "MyMap.txt").read_bytes() == SAMPLE, "the installed MyMap.txt is not the sample map")
    check(shortcut.is_file(), f"no Start-menu shortcut {shortcut}")
    values = prefix.reg_values()
    check(values is not None, f"no uninstall key {KEY}")
    where = windows_path(prefix, folder)
    uninstaller = f'"{where}\\uninstall.exe"'
    expected = {
        "DisplayName": PRODUCT,
        "DisplayVersion": version,
        "Publisher": "The Tile Map Editor developers",
        "DisplayIcon": f"{where}\\tilemap-editor.exe,0",
        "InstallLocation": where,
        "UninstallString": uninstaller,
        "QuietUninstallString": f"{uninstaller} /S",
        "NoModify": "0x1",
        "NoRepair": "0x1",
        "URLInfoAbout": "https://github.com/tilemapeditor/tilemap-editor",
        "HelpLink": "https://github.com/tilemapeditor/tilemap-editor",
    }
    check("MapStamp" not in values, "the uninstall key holds a value of the program's own, MapStamp")
    for name, value in expected.items():
        check(values.get(name, "").lower() == value.lower(), f"{name} is {values.get(name)!r}, not {value!r}")
    size = sum(p.stat().st_size for p in folder.iterdir()) // 1024
    estimated = int(values.get("EstimatedSize", "0"), 16)
    check(abs(estimated - size) <= 8, f"EstimatedSize is {estimated} KiB for {size} KiB installed")
    return values


def uninstall(prefix, values, folder, left):
    """Runs the quiet uninstall command as Windows would: once it returns, only left is there."""
    program, arguments = values["QuietUninstallString"][1:].split('"', 1)
    result = prefix.wine(program, *arguments.split())
    check(result.returncode == 0, f"the uninstaller failed ({result.returncode}): {result.stderr}")
    there = {p.name for p in folder.iterdir()} if folder.exists() else set()
    check(there == left, f"once the uninstaller returned, the folder holds {sorted(there)}, not {sorted(left)}")
    check(prefix.reg_values() is None, "once the uninstaller returned, its key is still there")


def check_dpi_aware(executable):
    """The manifest of NSIS's program says it draws for the screen's density (Windows would
    stretch and blur it otherwise)."""
    check(b'<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true</dpiAware>'
          in executable.read_bytes(), f"{executable.name}'s manifest does not say it is DPI-aware")


def check_installer(setup, version, arch, root):
    check_dpi_aware(setup)
    with Session(None) as display, Prefix(root / "prefix", arch, display).make() as prefix:
        local = prefix.default_folder()
        shortcut = prefix.shortcut()
        for attempt in ("install", "install again over it"):
            result = prefix.wine(str(setup), "/S")
            check(result.returncode == 0, f"{attempt}: the installer ended with {result.returncode}: {result.stderr}")
            values = check_installed(prefix, version, local, shortcut)
            check_dpi_aware(local / "uninstall.exe")
            shows_sample_map(local / "tilemap-editor.exe", prefix.path)
        uninstall(prefix, values, local, set())
        check(not local.exists(), f"{local} is left")
        check(not shortcut.exists(), f"{shortcut} is left")

        # The user edits the installed map: an uninstall keeps it, and says so.
        result = prefix.wine(str(setup), "/S")
        check(result.returncode == 0, f"the installer ended with {result.returncode}")
        edited = SAMPLE.replace(b"G", b"A", 3)
        time.sleep(1.1)  # a later time of last change than the installer's, at Windows' resolution
        (local / "MyMap.txt").write_bytes(edited)
        # Installing again keeps the user's map too.
        result = prefix.wine(str(setup), "/S")
        check(result.returncode == 0, f"the installer over an edited map ended with {result.returncode}")
        check((local / "MyMap.txt").read_bytes() == edited, "installing again replaced the user's MyMap.txt")
        uninstall(prefix, prefix.reg_values(), local, {"MyMap.txt", "uninstall-log.txt"})
        check((local / "MyMap.txt").read_bytes() == edited, "the uninstaller changed the user's MyMap.txt")
        log = (local / "uninstall-log.txt").read_text(encoding="utf-16", errors="replace")
        check("Kept" in log and "MyMap.txt" in log, f"the uninstaller's log does not say it kept the map: {log!r}")
        check(not shortcut.exists(), f"{shortcut} is left")


def main(argv):
    if len(argv) != 4 or argv[0] not in ("zip", "installer"):
        print(__doc__, file=sys.stderr)
        return 2
    kind, artefact, version, arch = argv
    check_artefact = check_zip if kind == "zip" else check_installer
    return in_fresh_folder("tilemap-windows-package-",
                           lambda root: check_artefact(Path(artefact), version, arch, root))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
