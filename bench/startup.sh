#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up as the user sees it, on an Xvfb of its own: from just before the exec to the moment
# the last pixel of both windows (map cells, palette pictures, the labels' text) took the look it
# keeps, watched from outside the process (bench/pixelwatch), and the peak resident memory it
# had by then. The editor against the floor of its shape (bench/startup_floor: two top-level
# windows, scroll bars, nine picture buttons, two labels) and, for information, a bare window
# with one label; interleaved rounds, medians of each round's ratio.
#
#   bash bench/startup.sh [--quick] [RUNS] [BINARY_DIR]     # RUNS defaults to 15
#
# --quick: one round (the test command's smoke run).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/watch.sh"

parse_arguments --quick "$@"
build=${folders[0]:-$root/build}
for program in tilemap-editor bench/startup_floor bench/pixelwatch; do
    [ -x "$build/$program" ] || { echo "startup.sh: $build/$program is not built" >&2; exit 1; }
done

start_xvfb
export QT_QPA_PLATFORM=xcb

# Appends "<microseconds to the last pixel> <peak KiB>" to $work/<name>.
run_once() {
    local name=$1 line
    shift
    line=$(timeout 30 "$build/bench/pixelwatch" start "$@" 2>/dev/null </dev/null) ||
        { echo "startup.sh: $name did not come up" >&2; exit 1; }
    [[ "$line" =~ last_pixel_us=([0-9]+)\ peak_rss_kib=([0-9]+)\ private_dirty_kib=([0-9]+) ]] ||
        { echo "startup.sh: $name: '$line'" >&2; exit 1; }
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}" >>"$work/$name"
}

round() {
    run_once editor Form1 Form2 -- "$build/tilemap-editor"
    run_once floor Form1 Form2 -- "$build/bench/startup_floor"
    run_once bare Form1 -- "$build/bench/startup_floor" --bare
}

round # uncounted: a warm file cache for all three
rm -f "$work"/editor "$work"/floor "$work"/bare
for _ in $(seq "$runs"); do
    round
done

echo "== Xvfb ($display), no window manager, $runs rounds (median [min-max])"
report editor floor bare
