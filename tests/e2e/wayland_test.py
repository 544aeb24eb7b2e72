# SPDX-License-Identifier: MIT
"""The editor on Wayland gives both its windows the application id as their app id, which is how a
Wayland desktop finds its desktop entry and icon. It runs on a private headless weston; the ids
are read from the client's own protocol log (WAYLAND_DEBUG). Usage: wayland_test.py EDITOR APP_ID."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from harness import Failure, _die_with_parent, stop, wait_until


def main(argv):
    editor, app_id = argv
    root = Path(tempfile.mkdtemp(prefix="tilemap-wayland-"))
    runtime = root / "runtime"
    runtime.mkdir(mode=0o700)
    env = {key: value for key, value in os.environ.items() if not key.startswith(("QT_", "WAYLAND", "DISPLAY"))}
    env.update(XDG_RUNTIME_DIR=str(runtime))
    weston = client = None
    try:
        weston = subprocess.Popen(["weston", "--backend=headless-backend.so", "--socket=wayland-test", "--idle-time=0"],
                                  env=env, stdout=subprocess.DEVNULL, stderr=open(root / "weston.log", "wb"),
                                  preexec_fn=_die_with_parent)
        wait_until("weston's socket", lambda: (runtime / "wayland-test").exists() or weston.poll() is not None)
        if weston.poll() is not None:
            raise Failure("weston ended:\n" + (root / "weston.log").read_text(errors="replace"))
        log = root / "client.log"
        env.update(WAYLAND_DISPLAY="wayland-test", QT_QPA_PLATFORM="wayland", WAYLAND_DEBUG="client")
        client = subprocess.Popen([editor], cwd=root, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=open(log, "wb"), preexec_fn=_die_with_parent)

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
