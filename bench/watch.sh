# SPDX-License-Identifier: MIT
# What startup.sh, startup-wine.sh and pointer.sh share: an Xvfb of their own, a work folder, and
# the figures of interleaved rounds. Sourced; sets $work and, after start_xvfb, $display.
work=$(mktemp -d)
xvfb_pid=
cleanup_watch() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup_watch EXIT

# Starts Xvfb on a display it picks itself and waits (at most 10 s) until it answers.
start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        if [ -s "$work/display" ] && DISPLAY=":$(head -n1 "$work/display")" xdpyinfo >/dev/null 2>&1; then
            display=":$(head -n1 "$work/display")"
            return 0
        fi
        sleep 0.1
    done
    echo "Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    return 1
}

# median min max of the numbers on standard input
stats() {
    sort -g | awk '{ v[NR] = $1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}

verdict() { # ratio target
    awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "PASS" : "MISS") }'
}

# report PROGRAM FLOOR [BARE]: from $work/<name>, one "<us> <KiB>" line per round, in round
# order. Ratios are medians of each round's ratio (one round's programs see the same load).
report() {
    local name column unit ratio
    for name in "$@"; do
        read -r t tmin tmax < <(cut -d' ' -f1 "$work/$name" | stats)
        read -r m mmin mmax < <(cut -d' ' -f2 "$work/$name" | stats)
        awk -v n="$name" -v a="$t" -v b="$tmin" -v c="$tmax" -v d="$m" -v e="$mmin" -v f="$mmax" \
            'BEGIN { printf "  %-7s %7.1f ms [%.1f-%.1f]  %5.1f MiB [%.1f-%.1f]\n",
                     n, a / 1000, b / 1000, c / 1000, d / 1024, e / 1024, f / 1024 }'
    done
    for column in 1 2; do
        unit=$([ "$column" = 1 ] && echo time || echo memory)
        ratio=$(paste -d' ' "$work/$1" "$work/$2" |
            awk -v c="$column" '{ printf "%.4f\n", $c / $(c + 2) }' | stats | cut -d' ' -f1)
        printf '  %-6s %s / %s %.2f (target 1.05) %s\n' "$unit" "$1" "$2" "$ratio" \
            "$(verdict "$(printf '%.2f' "$ratio")" 1.05)"
        if [ -n "${3:-}" ]; then
            ratio=$(paste -d' ' "$work/$1" "$work/$3" |
                awk -v c="$column" '{ printf "%.4f\n", $c / $(c + 2) }' | stats | cut -d' ' -f1)
            printf '  %-6s %s / %s %.2f (information)\n' "$unit" "$1" "$3" "$ratio"
        fi
    done
}
