#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Proves that a backend which leaves out part of its contract stops the compiler, naming it.

Each backend file that fills a driver (winlayer/*/application.cpp for winlayer/backend.h,
plinket/*/plinket.cpp for plinket/native_p.h, sorvane/*/sorvane.cpp for sorvane/axis_p.h) is
compiled with its own command from compile_commands.json: as it is, it must compile; with an entry
of its driver taken out, or an override taken out of the backend's class, the compiler must stop
and name what is missing. The link never gets a say.

usage: contract_check.py BUILD_DIR SOURCE_DIR
"""
import json
import re
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from layer_check import compile_command  # noqa: E402

# (what is taken out, the backend file compiled, the file edited (None: nothing, it must compile;
# else the compiled file or a header it includes), the pattern and what replaces it, what the
# compiler must say). {backend} is the backend's folder name.
CASES = [
    ("nothing", "winlayer/{backend}/application.cpp", None, None, None, None),
    ("the Driver's makeLabel", "winlayer/{backend}/application.cpp",
     "winlayer/{backend}/application.cpp", r"^\s*\.makeLabel = .*\n", "",
     r"Driver::makeLabel.? is uninitialized reference"),
    ("FormWindow's windowShown", "winlayer/{backend}/application.cpp",
     "winlayer/{backend}/native_p.h", r"^.*bool windowShown\(\) const override.*\n", "",
     r"abstract class type .?winlayer::\w+::FormWindow(.|\n)*Form::Native::windowShown\(\) const"),
    ("nothing", "plinket/{backend}/plinket.cpp", None, None, None, None),
    ("the tile button's driver entry", "plinket/{backend}/plinket.cpp",
     "plinket/{backend}/plinket.cpp", r"driver\{\.makeNative = \w+\}", "driver{}",
     r"plinket::detail::Driver::makeNative.? is uninitialized reference"),
    ("the tile button's setEnabled", "plinket/{backend}/plinket.cpp",
     "plinket/{backend}/plinket.cpp", r"^.*void setEnabled\(bool enabled\) override.*\n", "",
     r"abstract class type(.|\n)*Plinket::Native::setEnabled\(bool\)"),
    ("nothing", "sorvane/{backend}/sorvane.cpp", None, None, None, None),
    ("the scroll-bar helper's driver entry", "sorvane/{backend}/sorvane.cpp",
     "sorvane/{backend}/sorvane.cpp", r"driver\{\.makeNative = \w+\}", "driver{}",
     r"sorvane::detail::Driver::makeNative.? is uninitialized reference"),
]


def backend_of(database, root):
    for backend in ("qt", "win32"):
        main = root / "winlayer" / backend / "application.cpp"
        if any(Path(entry["file"]).resolve() == main.resolve() for entry in database):
            return backend
    raise SystemExit("no backend's winlayer/*/application.cpp in compile_commands.json")


def edited(text, pattern, replacement):
    result, count = re.subn(pattern, replacement, text, flags=re.MULTILINE)
    if count != 1:
        raise SystemExit(f"expected one match of {pattern!r}, found {count}")
    return result


def check_case(number, case, backend, database, root, work):
    what, compiled, edit, pattern, replacement, expected = case
    main = root / compiled.format(backend=backend)
    command, directory = compile_command(database, main)
    # The probe stands where a quoted include of an edited header ("winlayer/<backend>/native_p.h",
    # say) finds the edited copy first, beside it; the rest comes from the build's folders, since
    # every include names its path from the source root.
    probe_root = Path(work) / str(number)
    probe = probe_root / main.name
    probe_root.mkdir()
    main_text = main.read_text()
    if edit is not None:
        target = root / edit.format(backend=backend)
        if target == main:
            main_text = edited(main_text, pattern, replacement)
        else:
            copy = probe_root / edit.format(backend=backend)
            copy.parent.mkdir(parents=True)
            copy.write_text(edited(target.read_text(), pattern, replacement))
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
    where = compiled.format(backend=backend)
    return ok, f"{'ok  ' if ok else 'FAIL'} {where} without {what}: {verdict}"


def main():
    build, root = Path(sys.argv[1]), Path(sys.argv[2])
    database = json.loads((build / "compile_commands.json").read_text())
    backend = backend_of(database, root)
    with tempfile.TemporaryDirectory() as work, ThreadPoolExecutor() as pool:
        results = list(pool.map(lambda numbered: check_case(*numbered, backend, database, root, work),
                                enumerate(CASES)))
    for ok, line in results:
        print(line)
    return 0 if all(ok for ok, _ in results) else 1


if __name__ == "__main__":
    sys.exit(main())
