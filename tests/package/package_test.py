# SPDX-License-Identifier: MIT
"""Unpacks the Debian package into a throw-away root (dpkg -x) and checks it: its name, version,
architecture and the dependencies dpkg-shlibdeps found, no RUNPATH or RPATH in the program, its
stack protector, the installed tree as install_test.py checks it, and the installed program
started under Xvfb on its sample map. Usage: package_test.py DEB APP_ID VERSION [--unhardened]
(a build without TILEMAP_HARDENING, whose program has no stack protector to check)."""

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


def check_stack_protector(program):
    # lintian checks the rest of the hardening (PIE, RELRO, BIND_NOW, fortified calls), not this.
    symbols = output("readelf", "--dyn-syms", "--wide", str(program))
    check("__stack_chk_fail" in symbols, f"{program} has no stack protector: it does not import __stack_chk_fail")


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
        if hardened:
            check_stack_protector(program)
        check((root / "usr" / "share" / "doc" / "tilemap-editor" / "copyright").exists(), "no copyright file")
        run_installed(root / "usr", app_id, version)

    return in_fresh_folder("tilemap-package-", unpack_and_run)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
