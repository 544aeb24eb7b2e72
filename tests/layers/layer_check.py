#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Proves the layer rules with the real compiler and the real flags of each target.

Each case takes a source file of a backend-neutral target, puts one include in front of it and
compiles it with that file's own command from compile_commands.json: a Qt or Win32 header in a
form, main or the map library, and the windowing layer in the map library, must each stop the
compiler. The same files unchanged must compile, so a failure cannot come from broken flags.

usage: layer_check.py BUILD_DIR SOURCE_DIR
"""
import json
import os
import shlex
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

# (file, include put in front of it, what the compiler must say; None: it must compile). The same
# cases run in the Linux and in the Windows build, where a header of the other system may simply
# not exist: where the message differs between the two, either stops the compiler.
NOT_FOUND = ": No such file"
CASES = [
    ("mapwindow/form1.cpp", "<QWidget>", "<QWidget> is a Qt header"),
    ("palette/form2.cpp", "<QtWidgets/QPushButton>", "QtWidgets/QPushButton: No such file"),
    ("mapwindow/form1.cpp", '"winlayer/qt/native_p.h"', ("is a Qt header", NOT_FOUND)),
    ("mapwindow/form1.cpp", '"winlayer/win32/native_p.h"', "<windows.h> is a Win32 header"),
    ("mapwindow/form1.cpp", "<windows.h>", "<windows.h> is a Win32 header"),
    ("palette/form2.cpp", "<windowsx.h>", "<windowsx.h> is a Win32 header"),
    ("palette/form2.cpp", "<commctrl.h>", ("a Win32 header (it includes <winapifamily.h>)", "commctrl.h" + NOT_FOUND)),
    ("map/mapfile.cpp", "<shellapi.h>", ("a Win32 header (it includes <winapifamily.h>)", "shellapi.h" + NOT_FOUND)),
    ("app/main.cpp", "<QApplication>", "<QApplication> is a Qt header"),
    ("map/mapfile.cpp", '"winlayer/form.h"', "winlayer/form.h: No such file"),
    ("map/mapfile.cpp", '"sorvane/sorvane.h"', "sorvane/sorvane.h: No such file"),
    ("map/mapfile.cpp", "<QString>", "<QString> is a Qt header"),
    ("mapwindow/form1.cpp", None, None),
    ("palette/form2.cpp", None, None),
    ("app/main.cpp", None, None),
    ("map/mapfile.cpp", None, None),
]

# Flags that name the output or the dependency file, each with its value.
DROPPED_WITH_VALUE = {"-o", "-c", "-MT", "-MF", "-MQ"}
DROPPED = {"-MD", "-MMD"}


def compile_command(database, source):
    for entry in database:
        if Path(entry["file"]).resolve() == source.resolve():
            args = entry.get("arguments") or shlex.split(entry["command"])
            kept, skip = [], False
            for arg in args:
                if skip:
                    skip = False
                elif arg in DROPPED_WITH_VALUE:
                    skip = True
                elif arg not in DROPPED:
                    kept.append(arg)
            return kept, entry["directory"]
    raise SystemExit(f"{source} is not in compile_commands.json")


def check_case(number, name, include, expected, database, root, work):
    """Compiles one case; returns whether it went as expected and the line to print."""
    source = root / name
    command, directory = compile_command(database, source)
    text = source.read_text()
    if include:
        text = f"#include {include}\n" + text
    probe = Path(work) / str(number) / source.name
    probe.parent.mkdir()
    probe.write_text(text)
    result = subprocess.run(command + ["-fsyntax-only", str(probe)], cwd=directory,
                            capture_output=True, text=True, timeout=300)
    output = result.stdout + result.stderr
    what = f"{name} with #include {include}" if include else f"{name} as it is"
    if expected is None:
        ok = result.returncode == 0
        verdict = "compiles" if ok else "does not compile:\n" + output
    else:
        accepted = (expected,) if isinstance(expected, str) else expected
        ok = result.returncode != 0 and any(text in output for text in accepted)
        errors = [line for line in output.splitlines() if "error" in line]
        verdict = ("stopped: " + (errors[0] if errors else "")) if ok else (
            f"was not stopped with '{expected}' (status {result.returncode}):\n{output}")
    return ok, f"{'ok  ' if ok else 'FAIL'} {what}: {verdict}"


def main():
    build, root = Path(sys.argv[1]), Path(sys.argv[2])
    database = json.loads((build / "compile_commands.json").read_text())
    with tempfile.TemporaryDirectory() as work:
        # One compiler per core: the cases are independent, and each is a whole compile.
        with ThreadPoolExecutor(max_workers=len(os.sched_getaffinity(0))) as pool:
            results = list(pool.map(lambda case: check_case(*case, database, root, work),
                                    ((number, *case) for number, case in enumerate(CASES))))
    for ok, line in results:
        print(line)
    return 0 if all(ok for ok, _ in results) else 1


if __name__ == "__main__":
    sys.exit(main())
