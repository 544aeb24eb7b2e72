# SPDX-License-Identifier: MIT
"""Installs the build into a fresh prefix and checks what a Linux desktop needs from it: the
command on PATH, its desktop entry, AppStream entry, icons and manual page (dated with the
release), all valid; then starts the installed command and checks that it opens the sample map
installed beside the executable, with the application id as its window class and the icon on its
windows.
Usage: install_test.py CMAKE BUILD_DIR APP_ID VERSION."""

import configparser
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree
from pathlib import Path

from harness import WAIT_SECONDS, Failure, Session, check, make_icons, mosaic_argb, read_map

SOURCE = Path(__file__).resolve().parents[2]
ICON_SIZES = (48, 64, 128)
icons = make_icons()


def validates(command, path):
    result = subprocess.run([*command, str(path)], capture_output=True, text=True, timeout=WAIT_SECONDS)
    check(result.returncode == 0, f"{' '.join(command)} {path}:\n{result.stdout}{result.stderr}")


def check_desktop_entry(share, app_id):
    path = share / "applications" / f"{app_id}.desktop"
    check(path.exists(), f"no desktop entry {path}")
    validates(["desktop-file-validate"], path)
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(path, encoding="utf-8")
    desktop = entry["Desktop Entry"]
    check(desktop.get("Type") == "Application", "the desktop entry is no application")
    check(desktop.get("Icon") == app_id, f"the desktop entry's icon is {desktop.get('Icon')!r}")
    return desktop


def check_metainfo(share, app_id, version):
    path = share / "metainfo" / f"{app_id}.metainfo.xml"
    check(path.exists(), f"no AppStream entry {path}")
    validates(["appstreamcli", "validate", "--no-net"], path)
    component = ElementTree.parse(path).getroot()
    check(component.findtext("id") == app_id, "the AppStream id is not the application id")
    check(component.findtext("launchable") == f"{app_id}.desktop", "AppStream launches another entry")
    check(component.findtext("provides/binary") == "tilemap-editor", "AppStream provides no command")
    releases = [release.get("version") for release in component.iter("release")]
    check(releases[:1] == [version], f"the AppStream release is {releases}, not {version}")
    release = next(component.iter("release"))
    check(release.findtext("description/p", "").strip(), "the AppStream release has no description")
    return release.get("date")


def check_manual(share, release_date):
    path = share / "man" / "man1" / "tilemap-editor.1.gz"
    check(path.exists(), "no manual page")
    heading = re.search(r'^\.TH "tilemap-editor" "1" "([^"]*)"', gzip.decompress(path.read_bytes()).decode(),
                        re.MULTILINE)
    dated = heading.group(1) if heading else None
    check(dated == release_date, f"the manual page is dated {dated}, not with the release, {release_date}")


def check_icons(share, app_id):
    hicolor = share / "icons" / "hicolor"
    picture = icons.mosaic()
    for size in ICON_SIZES:
        icon = hicolor / f"{size}x{size}" / "apps" / f"{app_id}.png"
        check(icon.exists(), f"no icon {icon}")
        check(icons.shows(icon, icons.scaled(picture, size)), f"{icon} is not the {size} x {size} mosaic")
    svg = hicolor / "scalable" / "apps" / f"{app_id}.svg"
    check(svg.exists() and svg.read_text(encoding="utf-8") == icons.svg(picture), f"{svg} is not the mosaic")


def check_layout(prefix, app_id, version):
    """Checks the installed tree under prefix; returns the command on PATH."""
    command = prefix / "bin" / "tilemap-editor"
    program_dir = prefix / "libexec" / "tilemap-editor"
    check(command.is_symlink(), f"{command} is no symbolic link")
    check(command.resolve() == (program_dir / "tilemap-editor").resolve(), f"{command} points elsewhere")
    check(os.access(command, os.X_OK), f"{command} cannot be run")
    sample = (SOURCE / "app" / "MyMap.txt").read_bytes()
    check((program_dir / "MyMap.txt").read_bytes() == sample, "the sample map is not beside the program")
    share = prefix / "share"
    desktop = check_desktop_entry(share, app_id)
    check((prefix / "bin" / desktop.get("Exec", "").split()[0]).exists(), "the entry's Exec is not installed")
    release_date = check_metainfo(share, app_id, version)
    check_icons(share, app_id)
    check_manual(share, release_date)
    return command


def check_window_identity(session, window, app_id):
    wm_class = session.property(window, "WM_CLASS", "8s")
    check(wm_class == f'"tilemap-editor", "{app_id}"', f"window {window} has the class {wm_class}")
    found = session.icons(window)
    for size in ICON_SIZES:
        check((size, size) in found, f"window {window} has no {size} x {size} icon, only {sorted(found)}")
        check(found[size, size] == mosaic_argb(size), f"the {size} x {size} icon of window {window} is not the mosaic")


def run_installed(prefix, app_id, version):
    """Checks the tree, then runs its command on its sample map and closes it."""
    command = check_layout(prefix, app_id, version)
    with Session(command) as session:
        windows = session.arrange()
        session.expect_view(read_map((SOURCE / "app" / "MyMap.txt").read_text()))
        for window in windows:
            check_window_identity(session, window, app_id)
        session.close_window(windows[0])
        status = session.wait_for_exit()
        check(status == 0, f"the installed program ended with status {status}:\n{session.stderr()}")


def in_fresh_folder(prefix, body):
    """Runs body(folder) on a fresh temporary folder, removed afterwards; gives the exit status."""
    folder = Path(tempfile.mkdtemp(prefix=prefix))
    try:
        body(folder)
    except (Failure, subprocess.SubprocessError, OSError) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("passed")
    return 0


def main(argv):
    cmake, build, app_id, version = argv

    def install_and_run(prefix):
        subprocess.run([cmake, "--install", build, "--prefix", str(prefix)], check=True, timeout=WAIT_SECONDS,
                       stdout=subprocess.DEVNULL)
        run_installed(prefix, app_id, version)

    return in_fresh_folder("tilemap-install-", install_and_run)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
