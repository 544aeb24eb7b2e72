# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What startup.sh, startup-wine.sh and pointer.sh share: their arguments, an Xvfb of their own
# (start_xvfb, from tools/display.sh), a work folder, and the figures of interleaved rounds.
# Sourced; sets $work and, after start_xvfb, $display and DISPLAY.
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

# parse_arguments "OPTIONS" "$@": the script's options (of --quick --wine --floors --wm, those
# named in OPTIONS) set quick, wine, floors (1 or 0) and wm (openbox or empty); then RUNS (15, 1
# with --quick) and the folders, made absolute, in the array $folders.
# shellcheck disable=SC2034 # read by the scripts that source this
parse_arguments() {
    local allowed=" $1 "
    shift
    quick=0 wine=0 floors=0 wm='' runs=15 folders=()
    while [ $# -gt 0 ] && [[ "$1" == --* ]]; do
        [[ "$allowed" == *" $1 "* ]] || { echo "$(basename "$0"): unknown option $1" >&2; exit 2; }
        case "$1" in
        --wm) wm=openbox ;;
        *) printf -v "${1#--}" 1 ;;
        esac
        shift
    done
    if [[ "${1:-}" =~ ^[0-9]+$ ]]; then
        runs=$1
        shift
    fi
    ((quick)) && runs=1
    # Absolute, since the scripts run their programs from a folder of their own.
    local folder
    for folder in "$@"; do
        [ -d "$folder" ] || { echo "$(basename "$0"): $folder is not a folder" >&2; exit 2; }
        folders+=("$(cd "$folder" && pwd)")
    done
}

# ratio A B COLUMN: the median of the rounds' ratios of a column of $work/A to the same column
# of $work/B (one line a round in each); one round's programs see the same load.
ratio() {
    paste -d' ' "$work/$1" "$work/$2" | awk -v c="$3" '{ printf "%.4f\n", $c / $(c + NF / 2) }' |
        stats | cut -d' ' -f1
}

# report_ratio WHAT A B COLUMN [TARGET]: a line of the ratio of A to B, judged against TARGET or
# for information.
report_ratio() {
    local value
    value=$(printf '%.2f' "$(ratio "$2" "$3" "$4")")
    if [ -n "${5:-}" ]; then
        printf '  %-6s %s / %s %s (target %s) %s\n' "$1" "$2" "$3" "$value" "$5" "$(verdict "$value" "$5")"
    else
        printf '  %-6s %s / %s %s (information)\n' "$1" "$2" "$3" "$value"
    fi
}

# report PROGRAM FLOOR [BARE]: from $work/<name>, one "<us> <peak KiB> <private dirty KiB>" line
# per round, in round order. Ratios are medians of each round's ratio (one round's programs see
# the same load).
report() {
    local name column unit
    for name in "$@"; do
        read -r t tmin tmax < <(cut -d' ' -f1 "$work/$name" | stats)
        read -r m mmin mmax < <(cut -d' ' -f2 "$work/$name" | stats)
        read -r p pmin pmax < <(cut -d' ' -f3 "$work/$name" | stats)
        awk -v n="$name" -v a="$t" -v b="$tmin" -v c="$tmax" -v d="$m" -v e="$mmin" -v f="$mmax" \
            -v g="$p" -v h="$pmin" -v i="$pmax" \
            'BEGIN { printf "  %-7s %7.1f ms [%.1f-%.1f]  peak %5.1f MiB [%.1f-%.1f]  private dirty %5.1f MiB [%.1f-%.1f]\n",
                     n, a / 1000, b / 1000, c / 1000, d / 1024, e / 1024, f / 1024, g / 1024, h / 1024, i / 1024 }'
    done
    for column in 1 2 3; do
        unit=$(case $column in 1) echo time ;; 2) echo peak ;; 3) echo dirty ;; esac)
        report_ratio "$unit" "$1" "$2" "$column" 1.05
        [ -z "${3:-}" ] || report_ratio "$unit" "$1" "$3" "$column"
    done
}
