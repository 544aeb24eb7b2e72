# SPDX-License-Identifier: MIT
"""Unpacks the Debian package into a throw-away root (dpkg -x) and checks it: its name, version,
architecture and the dependencies dpkg-shlibdeps found, no RUNPATH or RPATH in the program, every
check of devscripts' hardening-check passed, no .comment section (dropped as dh_strip drops it),
the installed tree as install_test.py checks it, and the installed program
started under Xvfb on its sample map. Usage: package_test.py DEB APP_ID VERSION [--unhardened]
(a build without TILEMAP_HARDENING, whose program is not held to hardening-check)."""

import re
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "security"))
from check_runpath import run_paths  # noqa: E402
from harness import WAIT_SECONDS, check  # noqa: E402
from install_test import in_fresh_folder, run_installed  # noqa: E402


def output(*command):
    return subprocess.run(command, capture_output=True, text=True, check=True, timeout=WAIT_SECONDS).stdout


def check_control(deb, version):
    fields = dict(line.split(": ", 1) for line in output("dpkg-deb", "--field", deb).splitlines() if ": " in line)
    architecture = output("dpkg", "--print-architecture").strip()
    check(Path(deb).name == f"tilemap-editor_{version}_{architecture}.deb", f"the package is named {Path(deb).name}")
    check(fields.get("Package") == "tilemap-editor", f"the package is {fields.get('Package')}")
    check(fields.get("Version") == version, f"the package has version {fields.get('Version')}, not {version}")
    check(fields.get("Architecture") == architecture, f"the package is for {fields.get('Architecture')}")
    depends = [item.split()[0] for item in fields.get("Depends", "").split(",")]
    for library in ("libc6", "libstdc++6", "libqt6core6", "libqt6gui6", "libqt6widgets6"):
        check(library in depends, f"the package does not depend on {library}: {fields.get('Depends')}")


def check_hardening(program):
    # lintian checks fewer. Control-flow protection cannot be had on Debian 12: its C start-up files
    # (Scrt1.o, crti.o, crtn.o) carry no IBT and SHSTK marks, so the linker drops the program's,
    # whatever -fcf-protection gives its own code. Stack clash protection says "unknown" for a
    # program with no stack frame large enough to need probes, which hardening-check passes.
    run = subprocess.run(["hardening-check", "--nocfprotection", str(program)], capture_output=True, text=True,
                         timeout=WAIT_SECONDS)
    print(run.stdout, end="")
    check(run.returncode == 0, f"hardening-check failed:\n{run.stdout}{run.stderr}")
    for verdict in ("Position Independent Executable", "Stack protected", "Fortify Source functions",
                    "Read-only relocations", "Immediate binding"):
        check(re.search(rf"^ {verdict}: yes", run.stdout, re.MULTILINE), f"hardening-check: {verdict} is not yes")


def check_stripped_as_debian_does(program):
    sections = output("readelf", "--section-headers", "--wide", str(program))
    check(" .comment " not in sections, f"{program} keeps its .comment section")


def check_no_runpath(program):
    # Stricter than the security check, which lets absolute entries pass: the package's program
    # needs none at all.
    found = list(run_paths(program))
    check(not found, f"{program} carries {found}")


def main(argv):
    deb, app_id, version, *options = argv
    hardened = "--unhardened" not in options

    def unpack_and_run(root):
        check_control(deb, version)
        subprocess.run(["dpkg", "-x", deb, str(root)], check=True, timeout=WAIT_SECONDS)
        program = root / "usr" / "libexec" / "tilemap-editor" / "tilemap-editor"
        check_no_runpath(program)
        check_stripped_as_debian_does(program)
        if hardened:
            check_hardening(program)
        check((root / "usr" / "share" / "doc" / "tilemap-editor" / "copyright").exists(), "no copyright file")
        run_installed(root / "usr", app_id, version)

    return in_fresh_folder("tilemap-package-", unpack_and_run)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
