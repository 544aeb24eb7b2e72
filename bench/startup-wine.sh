#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of the Windows program under Wine, process against process: the editor (map window
# and palette) against a bare Win32 window, run alternately, from the start of the wine process
# to the end of the first WM_PAINT, and their peak working set; medians. Needs the win64 build
# (bash tools/windows-tests.sh makes it, with the prefix this uses); an Xvfb of its own.
# --floors runs the bare window with what the editor's shape adds, one by one, as well (see
# startup_bare_win32.cpp): what the platform charges for scroll bars, a second window and the
# palette's child windows.
#
#   bash bench/startup-wine.sh [--floors] [RUNS] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
variants=("startup_editor_win32" "startup_bare_win32")
if [ "${1:-}" = --floors ]; then
    shift
    variants+=("startup_bare_win32 --scroll-bars"
        "startup_bare_win32 --scroll-bars --tool-window"
        "startup_bare_win32 --scroll-bars --tool-window --children")
fi
runs=${1:-15}
build=${2:-$root/build-win64}
for program in startup_editor_win32 startup_bare_win32; do
    [ -f "$build/bench/$program.exe" ] || { echo "startup-wine.sh: $build/bench/$program.exe is not built" >&2; exit 1; }
done
export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
xvfb=
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <"$work/display"
export DISPLAY=":$display"
[ -d "$WINEPREFIX" ] || timeout 120 wineboot -i
# A running server, warmed by one program, as a user's session has.
wineserver -k 2>/dev/null || true
wineserver -p >/dev/null 2>&1 </dev/null
timeout 60 wine cmd /c exit

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
for ((run = 0; run < runs; run++)); do
    for number in "${!variants[@]}"; do
        read -r -a command <<<"${variants[$number]}"
        start=$(date +%s%6N)
        line=$(cd "$work" && timeout 60 wine "$build/bench/${command[0]}.exe" "${command[@]:1}" \
            </dev/null | tr -d '\r')
        paint=${line#first_paint_us=}
        paint=${paint%% *}
        echo "$((paint - start)) ${line#*peak_rss_kib=}" >>"$work/$number"
    done
done
for number in "${!variants[@]}"; do
    ms=$(cut -d' ' -f1 "$work/$number" | median)
    kib=$(cut -d' ' -f2 "$work/$number" | median)
    printf '%-58s first paint %6.1f ms   peak working set %6.1f MiB   (median of %d)\n' \
        "${variants[$number]}" "$(echo "$ms / 1000" | bc -l)" "$(echo "$kib / 1024" | bc -l)" "$runs"
done
