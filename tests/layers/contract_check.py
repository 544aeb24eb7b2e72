#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Proves that a backend which leaves out part of winlayer/backend.h stops the compiler, naming it.

The backend's main file (its application.cpp, which fills the Driver) is compiled with its own
command from compile_commands.json: as it is, it must compile; with one Driver entry taken out,
or with one override taken out of the backend's form window class (native_p.h), the compiler must
stop and name what is missing. The link never gets a say.

usage: contract_check.py BUILD_DIR SOURCE_DIR
"""
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from layer_check import compile_command  # noqa: E402

# (what is taken out, the file it is taken from ({backend} for the backend's folder), the line's
# pattern, what the compiler must say; None: nothing is taken out and it must compile).
CASES = [
    ("nothing", None, None, None),
    ("the Driver's makeLabel", "application.cpp", r"^\s*\.makeLabel = ",
     r"Driver::makeLabel.? is uninitialized reference"),
    ("FormWindow's windowShown", "native_p.h", r"bool windowShown\(\) const override",
     r"abstract class type .?winlayer::\w+::FormWindow(.|\n)*Form::Native::windowShown\(\) const"),
]


def backend_of(database, root):
    for backend in ("qt", "win32"):
        main = root / "winlayer" / backend / "application.cpp"
        if any(Path(entry["file"]).resolve() == main.resolve() for entry in database):
            return backend
    raise SystemExit("no backend's winlayer/*/application.cpp in compile_commands.json")


def without_line(text, pattern):
    lines = text.splitlines(keepends=True)
    kept = [line for line in lines if not re.search(pattern, line)]
    if len(kept) != len(lines) - 1:
        raise SystemExit(f"expected one line matching {pattern!r}, found {len(lines) - len(kept)}")
    return "".join(kept)


def check_case(number, case, backend, database, root, work):
    what, edited, pattern, expected = case
    main = root / "winlayer" / backend / "application.cpp"
    command, directory = compile_command(database, main)
    # The probe stands where a quoted include of the backend's own header finds the edited copy
    # first ("winlayer/<backend>/native_p.h" beside it); the rest comes from the build's folders.
    probe_root = Path(work) / str(number)
    probe = probe_root / "application.cpp"
    probe_root.mkdir()
    main_text = main.read_text()
    if edited == "application.cpp":
        main_text = without_line(main_text, pattern)
    elif edited == "native_p.h":
        header = root / "winlayer" / backend / "native_p.h"
        copy = probe_root / "winlayer" / backend / "native_p.h"
        copy.parent.mkdir(parents=True)
        copy.write_text(without_line(header.read_text(), pattern))
    probe.write_text(main_text)
    result = subprocess.run(command + ["-fsyntax-only", str(probe)], cwd=directory,
                            capture_output=True, text=True, timeout=300)
    output = result.stdout + result.stderr
    if expected is None:
        ok = result.returncode == 0
        verdict = "compiles" if ok else "does not compile:\n" + output
    else:
        ok = result.returncode != 0 and re.search(expected, output) is not None
        verdict = "stopped, naming it" if ok else (
            f"was not stopped with /{expected}/ (status {result.returncode}):\n{output}")
    return ok, f"{'ok  ' if ok else 'FAIL'} {backend} backend without {what}: {verdict}"


def main():
    build, root = Path(sys.argv[1]), Path(sys.argv[2])
    database = json.loads((build / "compile_commands.json").read_text())
    backend = backend_of(database, root)
    with tempfile.TemporaryDirectory() as work:
        results = [check_case(number, case, backend, database, root, work)
                   for number, case in enumerate(CASES)]
    for ok, line in results:
        print(line)
    return 0 if all(ok for ok, _ in results) else 1


if __name__ == "__main__":
    sys.exit(main())
