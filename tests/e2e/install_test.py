# SPDX-License-Identifier: MIT
"""Installs the build into a fresh prefix and checks what a Linux desktop needs from it: the
command on PATH, its desktop entry and icons; then starts the installed command and checks that
it opens the sample map installed beside the executable. Usage: install_test.py CMAKE BUILD_DIR."""

import configparser
import os
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

from harness import WAIT_SECONDS, Failure, Session, read_map

SOURCE = Path(__file__).resolve().parents[2]


def check(condition, message):
    if not condition:
        raise Failure(message)


def png_size(path):
    data = path.read_bytes()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path} is no PNG")
    return struct.unpack(">II", data[16:24])


def check_layout(prefix):
    command = prefix / "bin" / "tilemap-editor"
    program_dir = prefix / "libexec" / "tilemap-editor"
    check(command.is_symlink(), f"{command} is no symbolic link")
    check(command.resolve() == (program_dir / "tilemap-editor").resolve(), f"{command} points elsewhere")
    check(os.access(command, os.X_OK), f"{command} cannot be run")
    sample = (SOURCE / "app" / "MyMap.txt").read_bytes()
    check((program_dir / "MyMap.txt").read_bytes() == sample, "the sample map is not beside the program")

    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive
    entry.read(prefix / "share" / "applications" / "tilemap-editor.desktop", encoding="utf-8")
    desktop = entry["Desktop Entry"]
    check(desktop.get("Type") == "Application", "the desktop entry is no application")
    check((prefix / "bin" / desktop.get("Exec", "").split()[0]).exists(), "the entry's Exec is not installed")
    for size in (64, 128):
        icon = prefix / "share" / "icons" / "hicolor" / f"{size}x{size}" / "apps" / f"{desktop.get('Icon')}.png"
        check(icon.exists(), f"no icon {icon}")
        check(png_size(icon) == (size, size), f"{icon} is not {size} x {size}")
    return command


def main(argv):
    cmake, build = argv
    prefix = Path(tempfile.mkdtemp(prefix="tilemap-install-"))
    try:
        subprocess.run([cmake, "--install", build, "--prefix", str(prefix)], check=True, timeout=WAIT_SECONDS,
                       stdout=subprocess.DEVNULL)
        command = check_layout(prefix)
        with Session(command) as session:
            mapw, _ = session.arrange()
            session.expect_view(read_map((SOURCE / "app" / "MyMap.txt").read_text()))
            session.close_window(mapw)
            status = session.wait_for_exit()
            check(status == 0, f"the installed program ended with status {status}:\n{session.stderr()}")
    except (Failure, subprocess.SubprocessError) as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        shutil.rmtree(prefix, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
