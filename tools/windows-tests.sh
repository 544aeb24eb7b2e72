#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Windows program and its tests in build-win64 (see cmake/windows.cmake) and runs
# the tests under Wine, in a prefix made afresh for this run inside the build folder.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-win64"
jobs=$(nproc)

(cd "$root" && cmake --preset win64)
cmake --build "$build" -j "$jobs"

export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all
# No .NET or HTML engine: the prefix is made without asking to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
hidpi="$build/wineprefix-hidpi"
# A server left from an earlier run would keep serving the old prefix's files.
for prefix in "$WINEPREFIX" "$hidpi"; do
    if [ -d "$prefix" ]; then
        WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
        rm -rf "$prefix"
    fi
done
# Wine's desktop process is started with the prefix's first program and needs an X display for
# good: a private Xvfb for this run (each end-to-end test starts another for its own windows). Its
# screen bounds the windows of every program of the prefix, so it is larger than any test's (the
# window larger than the map at 192 dpi is 2000 pixels a side).
display_pipe=$(mktemp -u)
mkfifo "$display_pipe"
Xvfb -displayfd 3 -screen 0 2400x2200x24 -nolisten tcp -noreset 3>"$display_pipe" >/dev/null 2>&1 &
xvfb=$!
# Whatever happens below, the prefix's server, every program still running in it and the Xvfb
# end.
trap 'wineserver -k 2>/dev/null || true; [ ! -d "$hidpi" ] || WINEPREFIX="$hidpi" wineserver -k 2>/dev/null || true
      kill "$xvfb" 2>/dev/null || true; rm -f "$display_pipe"' EXIT
read -r -t 20 display <"$display_pipe"
export DISPLAY=":$display"
timeout 120 wineboot -i
# A server that stays up between the tests, warmed by one program: otherwise each test's start
# waits for a fresh server, and Wine's helpers hold each test's output open after it ends. The
# one wineboot left running for a few seconds gives way to it.
wineserver -k
# The behaviour tests' windows are left to Wine alone (no window-manager hints), which closes a
# window at once instead of after two seconds; the program itself keeps the default.
for tests in behaviour_tests win32_window_tests; do
    timeout 60 wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$tests.exe\\X11 Driver" \
        /v Managed /d N /f >/dev/null
done
wineserver -k
# The high-density tests' prefix: a copy of this one (a second wineboot would cost as much again)
# at 192 dpi, Windows' 200 %, with a server and a Windows desktop of its own.
cp -a --reflink=auto "$WINEPREFIX" "$hidpi"
WINEPREFIX="$hidpi" timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
    /d 192 /f >/dev/null
WINEPREFIX="$hidpi" wineserver -k
for prefix in "$WINEPREFIX" "$hidpi"; do
    WINEPREFIX="$prefix" wineserver -p >/dev/null 2>&1 </dev/null
    WINEPREFIX="$prefix" timeout 60 wine cmd /c exit
done
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 120
