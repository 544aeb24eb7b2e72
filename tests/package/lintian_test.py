# SPDX-License-Identifier: MIT
"""Runs lintian on the Debian package, informational tags included, and fails on every tag but
the informational ones explained below. Its hardening tags (no PIE, no RELRO, no BIND_NOW, no
fortified functions) are among those that fail, unless the build is not hardened on purpose (the
sanitizer build: TILEMAP_HARDENING off). Usage: lintian_test.py DEB [--unhardened]."""

import re
import subprocess
import sys

TIMEOUT_SECONDS = 240

# The informational tags that stay, and why.
EXPLAINED = {
    "binary-has-unneeded-section":
        "the .comment section holds the compiler's name and version (39 bytes), left there by the strip "
        "CPack runs, where Debian's dh_strip removes it; it is never loaded",
    "package-contains-documentation-outside-usr-share-doc":
        "MyMap.txt beside the program is the map it opens, not documentation (lintian goes by the .txt); "
        "the program reads it from its own folder, so it cannot move to /usr/share/doc",
}

# Errors, warnings, informational, pedantic and experimental tags; not notes or overrides.
TAG_LINE = re.compile(r"^([EWIPX]): [^:]+: (\S+)")


def unexplained(output, hardened):
    """The lines of lintian's output that name a tag not explained, or one that is not informational."""
    faults = []
    for line in output.splitlines():
        if match := TAG_LINE.match(line):
            severity, tag = match.groups()
            expected = tag in EXPLAINED or (not hardened and tag.startswith("hardening-"))
            if severity != "I" or not expected:
                faults.append(line)
    return faults


def main(argv):
    deb, *options = argv
    hardened = "--unhardened" not in options
    run = subprocess.run(["lintian", "--display-info", deb], capture_output=True, text=True,
                         timeout=TIMEOUT_SECONDS)
    print(run.stdout, end="")
    if run.returncode != 0:
        print(run.stderr, end="", file=sys.stderr)
        print(f"lintian failed with status {run.returncode}", file=sys.stderr)
        return 1
    if faults := unexplained(run.stdout, hardened):
        print("tags not explained in lintian_test.py:\n" + "\n".join(faults), file=sys.stderr)
        return 1
    for tag, reason in EXPLAINED.items():
        if tag in run.stdout:
            print(f"{tag}: {reason}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
