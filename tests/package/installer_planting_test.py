# SPDX-License-Identifier: MIT
"""DLLs planted beside the installer and the uninstaller, under Wine:
  installer_planting_test.py SETUP ARCH
setup.exe in the user's Downloads folder, installing silently, and uninstall.exe in the install
folder, uninstalling silently, each with the marker DLL (TILEMAP_PLANTED_DLL: loaded, it leaves a
mark and ends the process) beside it under each name of PLANTED and Wine told to prefer it to its
own (WINEDLLOVERRIDES=<name>=n,b), and once more with all of them and no override, as a user
would have them. None may be loaded from there but the named exceptions, which must still be (so
that the table stays true). The uninstaller's work is done by a copy of it in a fresh folder of
its own, where nothing is planted; what is loaded from the install folder is its first stage's.
Each case runs in a copy of one prefix made for the test, the copies side by side."""

import concurrent.futures
import os
import shutil
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from editor_e2e import planted_loads  # noqa: E402
from harness import Session, check, wine_loader  # noqa: E402
from install_test import in_fresh_folder  # noqa: E402
from windows_package_test import Prefix  # noqa: E402

# Why Wine loads a DLL planted beside the program with the override all the same, where neither
# NSIS nor we have a say: Wine has no KnownDLLs, and resolves imports, its own DLLs' imports and
# the delay-loads of its own DLLs in the program's folder first, before and whatever
# SetDefaultDllDirectories (which NSIS calls first thing) says. On Windows each of these is a
# KnownDLL or is loaded from the system folder by NSIS itself.
NSIS_IMPORT = "an import of NSIS's program, resolved by Wine before it runs"
WINE_IMPORT = "an import of Wine's own DLLs, resolved before the program runs"
PLANTED = {
    "kernel32": None,
    "user32": NSIS_IMPORT,
    "gdi32": NSIS_IMPORT,
    "advapi32": NSIS_IMPORT,
    "shell32": NSIS_IMPORT,
    "ole32": NSIS_IMPORT,
    "comctl32": None,
    "kernelbase": WINE_IMPORT,
    "sechost": WINE_IMPORT,
    "ucrtbase": WINE_IMPORT,
    "msvcrt": WINE_IMPORT,
    "win32u": WINE_IMPORT,
    "combase": WINE_IMPORT,
    "rpcrt4": WINE_IMPORT,
    "shlwapi": WINE_IMPORT,
    "shcore": WINE_IMPORT,
    "zlib1": WINE_IMPORT,
    "imm32": "Wine's user32 loads it as it starts, before the program runs",
    "version": WINE_IMPORT,
    "uxtheme": WINE_IMPORT,
    "userenv": None,
    "setupapi": None,
    "apphelp": None,
    "propsys": None,
    "dwmapi": None,
    "oleacc": None,
    "oleaut32": None,
    "actxprxy": None,
    "bcrypt": None,
    "crypt32": None,
    "rsaenh": None,
    "shfolder": None,
}
# Loaded from the program's folder with no override too, as a user would have it.
UNASKED = {
    "shcore": "Wine 8 takes it from the program's folder first by default: an import of its shell32, "
              "resolved before the program runs (a KnownDLL on Windows)",
}
EVERY_NAME = "every name, no override"
OTHER_NAMES = "every other name, no override"
WORKERS = 4


def run_case(template, root, index, program, label, names, override):
    """Plants names beside program in a copy of template and runs it; gives what was loaded."""
    prefix = template.copy(root / f"case{index}")
    try:
        if program == "setup":
            folder = prefix.user_folder() / "Downloads" / "planted"
            folder.mkdir()
            executable = folder / "setup.exe"
            shutil.copy(template.setup, executable)
        else:
            folder = prefix.default_folder()
            executable = folder / "uninstall.exe"
        for name in names:
            shutil.copy(os.environ["TILEMAP_PLANTED_DLL"], folder / f"{name}.dll")
        env = dict(prefix.env, WINEDEBUG="-all,+loaddll",
                   WINEDLLOVERRIDES=";".join(filter(None, (prefix.env["WINEDLLOVERRIDES"], override))))
        # Output into a file, not a pipe, which Wine's helpers would hold open after the program.
        with open(folder.with_suffix(".log"), "wb") as log:
            subprocess.run([wine_loader(executable), str(executable), "/S"], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=log, timeout=120)
        found, anywhere = planted_loads(folder)
        return program, label, names, override, found, anywhere
    finally:
        prefix.run("wineserver", "-k")


def check_planting(setup, arch, root):
    with Session(None) as display:
        template = Prefix(root / "template", arch, display).make()
        # The uninstaller's cases start from an install.
        installed = template.copy(root / "installed")
        with installed:
            result = installed.wine(str(setup), "/S")
            check(result.returncode == 0, f"the install failed ({result.returncode}): {result.stderr}")
        installed.setup = setup
        template.setup = setup
        cases = []
        for program, base in (("setup", template), ("uninstall", installed)):
            cases += [(base, program, name, [name], f"{name}=n,b") for name in PLANTED]
            # The first DLL loaded ends the program: the names Wine loads unasked are planted once
            # with the others, and the others once without them.
            cases.append((base, program, EVERY_NAME, list(PLANTED), None))
            cases.append((base, program, OTHER_NAMES, [name for name in PLANTED if name not in UNASKED], None))
        with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
            results = list(pool.map(lambda case: run_case(case[1][0], root, case[0], *case[1][1:]),
                                    enumerate(cases)))
    faults = []
    for program, label, names, override, found, anywhere in results:
        if override:
            expected = {name for name in names if PLANTED[name]}
            reasons = {name: PLANTED[name] for name in expected}
        else:
            expected = {name for name in names if name in UNASKED}
            reasons = {name: UNASKED[name] for name in expected}
        why = f" ({'; '.join(f'{name}: {reason}' for name, reason in reasons.items())})" if expected else ""
        print(f"{program}.exe, {label}: {'loaded' if found else 'not loaded'}{why}")
        if found - expected:
            faults.append(f"{program}.exe, {label}: loaded from its folder: {sorted(found - expected)}")
        for name in expected - found:
            faults.append(f"{program}.exe, {label}: {name} is not loaded from its folder any more, though "
                          f"\"{reasons[name]}\": take it off the exceptions")
        if len(names) == 1 and not expected and names[0] not in anywhere:
            faults.append(f"{program}.exe, {label}: not loaded at all, from any folder: the case shows nothing")
    check(not faults, "\n".join(faults))


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    return in_fresh_folder("tilemap-installer-planting-", lambda root: check_planting(Path(argv[0]), argv[1], root))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
