# SPDX-License-Identifier: MIT
"""The editor on Wayland gives both its windows the application id as their app id, which is how a
Wayland desktop finds its desktop entry and icon. It runs on a private headless weston; the ids
are read from the client's own protocol log (WAYLAND_DEBUG). Usage: wayland_test.py EDITOR APP_ID."""

import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from harness import Failure, _die_with_parent, start_weston, stop, wait_until, wayland_environment


def main(argv):
    editor, app_id = argv
    root = Path(tempfile.mkdtemp(prefix="tilemap-wayland-"))
    weston = client = None
    try:
        weston, problem = start_weston(root)
        if weston is None:
            raise Failure(problem)
        log = root / "client.log"
        client = subprocess.Popen([editor], cwd=root, env=wayland_environment(root), stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=open(log, "wb"), preexec_fn=_die_with_parent)

        def app_ids():
            ids = re.findall(r'xdg_toplevel@\d+\.set_app_id\("([^"]*)"\)', log.read_text(errors="replace"))
            return ids if len(ids) >= 2 or client.poll() is not None else None

        ids = wait_until("both windows' app ids", app_ids)
        if ids != [app_id, app_id]:
            raise Failure(f"the windows' app ids are {ids}, not {app_id} twice")
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    finally:
        stop(client)
        stop(weston)
        shutil.rmtree(root, ignore_errors=True)
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
