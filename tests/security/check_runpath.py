# SPDX-License-Identifier: MIT
"""Fails if an ELF file's run path could make it load libraries from a folder a user does not
choose: an empty entry or "." (the current folder), any other relative entry, or $ORIGIN (the
folder the program was copied into, such as a map folder). Absolute entries pass.

Usage: check_runpath.py PATH...          each PATH an ELF file or a folder searched for them
       check_runpath.py --install CMAKE BUILD_DIR
                                         installs the build into a fresh prefix and checks it
Reads the dynamic section with readelf (binutils)."""

import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

TIMEOUT_SECONDS = 60


def elf_files(path):
    candidates = [path] if path.is_file() else sorted(p for p in path.rglob("*") if p.is_file() and not p.is_symlink())
    for candidate in candidates:
        with open(candidate, "rb") as file:
            if file.read(4) == b"\x7fELF":
                yield candidate


def run_paths(elf):
    """The (tag, value) of each RUNPATH and RPATH entry in the file's dynamic section."""
    dynamic = subprocess.run(["readelf", "--dynamic", "--wide", str(elf)], capture_output=True, text=True,
                             timeout=TIMEOUT_SECONDS, check=True).stdout
    for tag, value in re.findall(r"\((RUNPATH|RPATH)\)\s+Library r(?:un)?path: \[(.*)\]", dynamic):
        yield tag, value


def unsafe_entries(value):
    return [entry for entry in value.split(":") if not entry.startswith("/") or "ORIGIN" in entry]


def check(paths):
    faults, checked = [], 0
    for path in paths:
        for elf in elf_files(Path(path)):
            checked += 1
            for tag, value in run_paths(elf):
                print(f"{elf}: {tag} [{value}]")
                if bad := unsafe_entries(value):
                    faults.append(f"{elf}: {tag} [{value}] has the unsafe entries {bad}")
    if not checked:
        faults.append(f"no ELF file in {' '.join(map(str, paths))}")
    for fault in faults:
        print(f"FAILED: {fault}", file=sys.stderr)
    return 1 if faults else 0


def check_install(cmake, build):
    prefix = Path(tempfile.mkdtemp(prefix="tilemap-runpath-"))
    try:
        subprocess.run([cmake, "--install", build, "--prefix", str(prefix)], check=True, timeout=TIMEOUT_SECONDS,
                       stdout=subprocess.DEVNULL)
        return check([prefix])
    finally:
        shutil.rmtree(prefix, ignore_errors=True)


def main(argv):
    if argv[:1] == ["--install"] and len(argv) == 3:
        return check_install(*argv[1:])
    if not argv or argv[0].startswith("-"):
        print(__doc__, file=sys.stderr)
        return 2
    return check(argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
