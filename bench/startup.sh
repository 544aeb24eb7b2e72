#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up, process against process: the editor (map window and palette) against a bare Qt
# window, run alternately, from the start of each process to the end of its first paint, and
# their peak resident memory. Runs under the offscreen platform and under an Xvfb of its own.
#
#   bash bench/startup.sh [--quick] [RUNS] [BINARY_DIR]
#
# --quick: one run of each, offscreen only (the test command's smoke run). RUNS defaults to 15.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

quick=0
if [ "${1:-}" = --quick ]; then
    quick=1
    shift
fi
runs=15
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
    runs=$1
    shift
fi
bin=${1:-$root/build/bench}
((quick)) && runs=1
for program in startup_editor startup_bare; do
    [ -x "$bin/$program" ] || { echo "startup.sh: $bin/$program is not built" >&2; exit 1; }
done

xvfb_pid=
work=$(mktemp -d)
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# Starts Xvfb on a display it picks itself and waits (at most 10 s) until it answers.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if [ -s "$work/display" ] && DISPLAY=":$(head -n1 "$work/display")" xdpyinfo >/dev/null 2>&1; then
            display=":$(head -n1 "$work/display")"
            return 0
        fi
        sleep 0.1
    done
    echo "startup.sh: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    return 1
}

stop_xvfb() {
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
}

# Runs one program; appends "<microseconds to first paint> <peak KiB>" to $work/<name>.
run_once() {
    local name=$1
    local start=${EPOCHREALTIME/./}
    local line
    line=$(timeout 20 "$bin/$name" </dev/null) || { echo "startup.sh: $name failed" >&2; exit 1; }
    [[ "$line" =~ first_paint_us=([0-9]+)\ peak_rss_kib=([0-9]+) ]] ||
        { echo "startup.sh: $name printed '$line'" >&2; exit 1; }
    echo "$((BASH_REMATCH[1] - start)) ${BASH_REMATCH[2]}" >>"$work/$name"
}

# median min max of one column of a file
stats() {
    cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}

verdict() { # ratio target
    awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "PASS" : "MISS") }'
}

measure() { # platform label
    rm -f "$work/startup_editor" "$work/startup_bare"
    # One untimed run of each first, so that both start from a warm file cache.
    run_once startup_bare
    run_once startup_editor
    rm -f "$work/startup_editor" "$work/startup_bare"
    for _ in $(seq "$runs"); do
        run_once startup_bare
        run_once startup_editor
    done
    read -r tb tbmin tbmax < <(stats "$work/startup_bare" 1)
    read -r te temin temax < <(stats "$work/startup_editor" 1)
    read -r mb mbmin mbmax < <(stats "$work/startup_bare" 2)
    read -r me memin memax < <(stats "$work/startup_editor" 2)
    local rt rm
    rt=$(awk -v a="$te" -v b="$tb" 'BEGIN { printf "%.2f", a / b }')
    rm=$(awk -v a="$me" -v b="$mb" 'BEGIN { printf "%.2f", a / b }')
    echo "== $1, $runs runs each (median [min-max])"
    awk -v a="$tb" -v b="$tbmin" -v c="$tbmax" -v d="$te" -v e="$temin" -v f="$temax" \
        'BEGIN { printf "  to first paint: bare %.1f ms [%.1f-%.1f], editor %.1f ms [%.1f-%.1f]\n",
                 a / 1000, b / 1000, c / 1000, d / 1000, e / 1000, f / 1000 }'
    awk -v a="$mb" -v b="$mbmin" -v c="$mbmax" -v d="$me" -v e="$memin" -v f="$memax" \
        'BEGIN { printf "  peak memory:    bare %.1f MiB [%.1f-%.1f], editor %.1f MiB [%.1f-%.1f]\n",
                 a / 1024, b / 1024, c / 1024, d / 1024, e / 1024, f / 1024 }'
    echo "  start-up ratio $rt (target 1.20) $(verdict "$rt" 1.2)"
    echo "  memory ratio   $rm (target 1.15) $(verdict "$rm" 1.15)"
}

QT_QPA_PLATFORM=offscreen measure offscreen
if ((quick)); then
    exit 0
fi
start_xvfb
QT_QPA_PLATFORM=xcb DISPLAY=$display measure "Xvfb ($display)"
stop_xvfb
