#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up of the Windows program under Wine as the user sees it: from just before `wine` starts
# to the moment the last pixel of both windows took the look it keeps, watched from outside on
# the X display Wine draws on (bench/pixelwatch, from the Linux build), and the process's peak
# resident memory by then. The editor (tilemap-editor.exe) against the floor of its shape
# (startup_bare_win32 --scroll-bars --tool-window --children --pictures: two top-level windows,
# scroll bars, a client drawn cell by cell from a picture, nine picture buttons and two labels
# placed as the palette's, the same manifest) and, for information, the bare one-window
# program; interleaved rounds, medians of each round's ratio. --floors adds the steps between the
# bare window and the floor; --wm runs openbox on the Xvfb (Wine alone on it otherwise).
#
#   bash bench/startup-wine.sh [--floors] [--wm] [RUNS] [BUILD_DIR] [LINUX_BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/bench/watch.sh"
parse_arguments "--floors --wm" "$@"
build=${folders[0]:-$root/build-win64}
linux=${folders[1]:-$root/build}
for file in "$build/tilemap-editor.exe" "$build/bench/startup_bare_win32.exe"; do
    [ -f "$file" ] || { echo "startup-wine.sh: $file is not built" >&2; exit 1; }
done
[ -x "$linux/bench/pixelwatch" ] || { echo "startup-wine.sh: $linux/bench/pixelwatch is not built" >&2; exit 1; }
wine_environment "$build/wineprefix" win64

start_xvfb
if [ -n "$wm" ]; then
    # openbox's own configuration only: nothing of the user's.
    HOME="$work" XDG_CONFIG_HOME="$work" openbox >/dev/null 2>&1 &
    at_exit "kill $! 2>/dev/null"
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
fi
wine_stop_at_exit "$WINEPREFIX"
wine_make_prefix
# A running server and desktop process, as a user's session has: the server is kept, and the
# desktop process is kept by the runs following one another; one uncounted round first.
wine_keep_server

bare="$build/bench/startup_bare_win32.exe"
names=(editor floor bare)
commands=("Form1 Form2 -- wine $build/tilemap-editor.exe"
    "Form1 Form2 -- wine $bare --stay --scroll-bars --tool-window --children --pictures"
    "Form1 -- wine $bare --stay")
if ((floors)); then
    names+=(scrollbars toolwindow)
    commands+=("Form1 -- wine $bare --stay --scroll-bars"
        "Form1 Form2 -- wine $bare --stay --scroll-bars --tool-window")
fi

run_once() { # name, pixelwatch arguments
    local line
    # shellcheck disable=SC2086 # the arguments are words
    line=$(cd "$work" && timeout 60 "$linux/bench/pixelwatch" start $2 2>/dev/null </dev/null) ||
        { echo "startup-wine.sh: $1 did not come up" >&2; exit 1; }
    [[ "$line" =~ last_pixel_us=([0-9]+)\ peak_rss_kib=([0-9]+)\ private_dirty_kib=([0-9]+) ]] ||
        { echo "startup-wine.sh: $1: '$line'" >&2; exit 1; }
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]}" >>"$work/$1"
}
round() {
    for i in "${!names[@]}"; do
        run_once "${names[$i]}" "${commands[$i]}"
    done
}
round
rm -f "${names[@]/#/$work/}"
for _ in $(seq "$runs"); do
    round
done
echo "== Wine on Xvfb ($display), ${wm:-no window manager}, $runs rounds (median [min-max])"
report "${names[@]}"
