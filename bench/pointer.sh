#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Pointer to pixel, on an Xvfb of its own: with the button held in the map window, the pointer
# moved into a new cell (XTest, from outside the process) and the time until that cell's pixels
# changed on the screen (bench/pixelwatch pointer). The editor against bench/pointer_bare, a
# window that fills the cell and repaints it at once, shown with a tool window the palette's size
# as the editor has its palette (a second top-level window alone costs about 15 us a move here);
# interleaved rounds, the moves' medians and the median of the rounds' ratios.
#
#   bash bench/pointer.sh [--quick] [RUNS] [BINARY_DIR]     # RUNS defaults to 15
#   bash bench/pointer.sh --wine [RUNS] [WIN64_BUILD_DIR]    # the Windows build under Wine
#
# Under Wine the bare program is startup_bare_win32 --stay --cells, which fills the cell through
# the window's DC at the move; the pixelwatch comes from the Linux build (build/).
# The path: row 0 from column 4 to column 10, right of the palette (which, with no window
# manager, comes up over the map window's corner); the map's row 0 holds no tile 0, the tile
# selected at start, so every move paints.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/watch.sh"

parse_arguments "--quick --wine" "$@"
if ((wine)); then
    build=${folders[0]:-$root/build-win64}
    watch=$root/build/bench/pixelwatch
    editor=(wine "$build/tilemap-editor.exe")
    bare=(wine "$build/bench/startup_bare_win32.exe" --stay --cells)
    origin=(175 19) # with no window manager Wine's X window is the client and its bars
else
    build=${folders[0]:-$root/build}
    watch=$build/bench/pixelwatch
    editor=("$build/tilemap-editor")
    bare=("$build/bench/pointer_bare" --palette)
    origin=(175 19)
fi
for program in "$watch" "${editor[-1]}" "${bare[0]}"; do
    [ "$program" = wine ] || [ -e "$program" ] || { echo "pointer.sh: $program is not built" >&2; exit 1; }
done

start_xvfb
export QT_QPA_PLATFORM=xcb
if ((wine)); then
    wine_environment "$build/wineprefix" win64
    wine_stop_at_exit "$WINEPREFIX"
    wine_keep_server
fi

# Appends the run's moves, one microsecond figure a line, to $work/<name>.moves, and their median
# to $work/<name> (the rounds' figures, as report_ratio reads them).
run_once() {
    local name=$1 line
    shift
    line=$(cd "$work" && timeout 30 "$watch" pointer Form1 "${origin[@]}" 39 6 -- "$@" 2>/dev/null </dev/null) ||
        { echo "pointer.sh: $name: no move was seen" >&2; exit 1; }
    [[ "$line" =~ pointer_us=([0-9,]+) ]] || { echo "pointer.sh: $name: '$line'" >&2; exit 1; }
    tr ',' '\n' <<<"${BASH_REMATCH[1]}" >>"$work/$name.moves"
    tr ',' '\n' <<<"${BASH_REMATCH[1]}" | stats | cut -d' ' -f1 >>"$work/$name"
}

for _ in $(seq "$runs"); do
    run_once editor "${editor[@]}"
    run_once bare "${bare[@]}"
done

read -r e emin emax < <(stats <"$work/editor.moves")
read -r b bmin bmax < <(stats <"$work/bare.moves")
echo "== $( ((wine)) && echo "Wine on ")Xvfb ($display), no window manager, $runs rounds, $(wc -l <"$work/editor.moves") and $(wc -l <"$work/bare.moves") moves"
awk -v a="$e" -v b="$emin" -v c="$emax" -v d="$b" -v e="$bmin" -v f="$bmax" \
    'BEGIN { printf "  move to pixel: editor %.0f us [%.0f-%.0f], bare %.0f us [%.0f-%.0f]\n", a, b, c, d, e, f }'
report_ratio time editor bare 1 1.05
