# SPDX-License-Identifier: MIT
"""Runs lintian on the Debian package, informational tags included, and fails on every tag it
reports: the tags the package keeps are overridden in packaging/lintian-overrides, each after a
comment giving its reason (checked here too). Its hardening tags (no PIE, no RELRO, no BIND_NOW, no
fortified functions) are among those that fail, unless the build is not hardened on purpose (the
sanitizer build: TILEMAP_HARDENING off). Usage: lintian_test.py DEB OVERRIDES [--unhardened]."""

import re
import subprocess
import sys
from pathlib import Path

TIMEOUT_SECONDS = 240

# Errors, warnings, informational, pedantic and experimental tags; not notes or overrides.
TAG_LINE = re.compile(r"^([EWIPX]): [^:]+: (\S+)")


def unexplained(output, hardened):
    """The lines of lintian's output that name a tag, but for the hardening tags of a build left
    unhardened on purpose."""
    faults = []
    for line in output.splitlines():
        if match := TAG_LINE.match(line):
            severity, tag = match.groups()
            if hardened or severity != "I" or not tag.startswith("hardening-"):
                faults.append(line)
    return faults


def overrides_without_reason(overrides):
    """The override lines that no comment line comes straight before."""
    faults, previous = [], ""
    for line in Path(overrides).read_text().splitlines():
        if line.strip() and not line.startswith("#") and not previous.startswith("#"):
            faults.append(line)
        previous = line
    return faults


def main(argv):
    deb, overrides, *options = argv
    hardened = "--unhardened" not in options
    if faults := overrides_without_reason(overrides):
        print(f"overrides with no reason before them in {overrides}:\n" + "\n".join(faults), file=sys.stderr)
        return 1
    run = subprocess.run(["lintian", "--display-info", "--show-overrides", deb], capture_output=True, text=True,
                         timeout=TIMEOUT_SECONDS)
    print(run.stdout, end="")
    if run.returncode != 0:
        print(run.stderr, end="", file=sys.stderr)
        print(f"lintian failed with status {run.returncode}", file=sys.stderr)
        return 1
    if faults := unexplained(run.stdout, hardened):
        print(f"tags not overridden with a reason in {overrides}:\n" + "\n".join(faults), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
