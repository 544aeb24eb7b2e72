#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of the Windows program under Wine, process against process: the editor (map window
# and palette) against a bare Win32 window, run alternately, from the start of the wine process
# to the end of the first WM_PAINT, and their peak working set. Needs the win64 build (bash
# tools/windows-tests.sh makes it, with the prefix this uses); an Xvfb of its own.
# --floors runs the bare window with what the editor's shape adds, one by one, as well (see
# startup_bare_win32.cpp): what the platform charges for scroll bars, a second window and the
# palette's child windows. --wm runs openbox on the Xvfb (Wine's windows then get a frame from
# the window manager, as on a desktop); without it Wine is alone on the display.
#
#   bash bench/startup-wine.sh [--floors] [--wm] [RUNS] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
variants=("startup_editor_win32" "startup_bare_win32")
wm=
while [ $# -gt 0 ]; do
    case "$1" in
    --floors)
        variants+=("startup_bare_win32 --scroll-bars"
            "startup_bare_win32 --scroll-bars --tool-window"
            "startup_bare_win32 --scroll-bars --tool-window --children")
        shift
        ;;
    --wm)
        wm=openbox
        shift
        ;;
    *) break ;;
    esac
done
runs=${1:-15}
build=${2:-$root/build-win64}
for program in startup_editor_win32 startup_bare_win32; do
    [ -f "$build/bench/$program.exe" ] || { echo "startup-wine.sh: $build/bench/$program.exe is not built" >&2; exit 1; }
done
export WINEPREFIX="$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
xvfb=
wm_pid=
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
read -r -t 20 display <"$work/display"
export DISPLAY=":$display"
if [ -n "$wm" ]; then
    # openbox's own configuration only: nothing of the user's.
    HOME="$work" XDG_CONFIG_HOME="$work" openbox >/dev/null 2>&1 &
    wm_pid=$!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi
[ -d "$WINEPREFIX" ] || timeout 120 wineboot -i
# A running server and desktop process, as a user's session has: the server is kept (-p), and
# the desktop process, which Wine ends a second after the last program, is kept by the runs
# following one another; one round of every variant first, not counted, starts both and fills
# the file cache.
wineserver -k 2>/dev/null || true
wineserver -p >/dev/null 2>&1 </dev/null
timeout 60 wine cmd /c exit

run() { # variant number, file to append "microseconds KiB" to
    local command
    read -r -a command <<<"${variants[$1]}"
    local start line paint
    start=$(date +%s%6N)
    line=$(cd "$work" && timeout 60 wine "$build/bench/${command[0]}.exe" "${command[@]:1}" \
        </dev/null | tr -d '\r')
    paint=${line#first_paint_us=}
    paint=${paint%% *}
    echo "$((paint - start)) ${line#*peak_rss_kib=}" >>"$2"
}
for number in "${!variants[@]}"; do
    run "$number" "$work/warm-up"
done
for ((round = 0; round < runs; round++)); do
    for number in "${!variants[@]}"; do
        run "$number" "$work/$number"
    done
done

# median, lower and upper quartile, min and max of one column, divided by the second argument
stats() {
    cut -d' ' -f"$1" | sort -n | awk -v scale="$2" '{ v[NR] = $1 / scale }
        END { printf "%.1f %.1f %.1f %.1f %.1f\n", v[int((NR + 1) / 2)], v[int((NR + 3) / 4)],
              v[int((3 * NR + 3) / 4)], v[1], v[NR] }'
}
# The median of each round's ratio to the bare window's run of the same round (or to the
# variant given third): the machine's load drifts over a run, and the programs of one round see
# the same load.
ratio() {
    paste -d' ' "$work/$1" "$work/${3:-1}" | awk -v column="$2" \
        '{ print $column / $(column + 2) }' | sort -n | awk '{ v[NR] = $1 }
        END { printf "%.2f\n", v[int((NR + 1) / 2)] }'
}
echo "== $runs runs each, ${wm:-no window manager}: median (quartiles) [min-max], median ratio to"
echo "   the bare window of the same round"
for number in "${!variants[@]}"; do
    read -r ms lo hi min max < <(stats 1 1000 <"$work/$number")
    read -r mib mlo mhi mmin mmax < <(stats 2 1024 <"$work/$number")
    printf '%-56s %6.1f ms (%.1f-%.1f) [%.1f-%.1f] %sx   %5.1f MiB (%.1f-%.1f) [%.1f-%.1f] %sx\n' \
        "${variants[$number]}" "$ms" "$lo" "$hi" "$min" "$max" "$(ratio "$number" 1)" \
        "$mib" "$mlo" "$mhi" "$mmin" "$mmax" "$(ratio "$number" 2)"
done
if [ "${#variants[@]}" -gt 2 ]; then
    floor=$((${#variants[@]} - 1))
    echo "the editor against the floor of its own shape (the last line), round by round:" \
        "time $(ratio 0 1 "$floor")x, peak working set $(ratio 0 2 "$floor")x"
fi
