# SPDX-License-Identifier: MIT
"""Runs a command on a private Xvfb display with Qt's xcb platform and gives its status.
Usage: with_display.py COMMAND [ARGUMENT...]"""

import subprocess
import sys

from harness import WAIT_SECONDS, Session


def main(command):
    with Session(None) as session:
        return subprocess.run(command, env=session.environment(), timeout=6 * WAIT_SECONDS).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
