# SPDX-License-Identifier: MIT
# What startup.sh, startup-wine.sh and pointer.sh share: an Xvfb of their own (start_xvfb, from
# tools/display.sh), a work folder, and the figures of interleaved rounds. Sourced; sets $work
# and, after start_xvfb, $display and DISPLAY.
source "$(dirname "${BASH_SOURCE[0]}")/../tools/display.sh"
work=$(mktemp -d)
at_exit 'rm -rf "$work"'

start_xvfb() { display_start 1280x1024; }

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
