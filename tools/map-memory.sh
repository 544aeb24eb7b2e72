#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks that reading a map file with a 50 MB line costs no more memory than reading a normal
# map: the reader must not hold a line, only its first 21 bytes. CTest runs it as
# reliability.map-memory with the loader it built; alone, it builds the loader in build/ first.
#   usage: map-memory.sh [MAPLOAD]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
limit_kib=$((16 * 1024)) # well under the 47 MiB the line itself would take
source "$root/tools/given-or-built.sh"
loader=$(given_or_built "${1:-}" mapload tools/mapload/mapload)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
head -c 50000000 /dev/zero | tr '\0' 'G' >"$work/MyMap.txt"

peak() { sed -n 's/^peak RSS: \([0-9]*\) KiB$/\1/p' <<<"$1"; }

normal=$("$loader" "$root/app/MyMap.txt")
long=$("$loader" "$work/MyMap.txt") && { echo "a one-line file was accepted" >&2; exit 1; }
grep -q 'the file ends after 1 line' <<<"$long" || { echo "unexpected: $long" >&2; exit 1; }
echo "peak RSS: $(peak "$normal") KiB for the sample map, $(peak "$long") KiB for a 50 MB line"
if (($(peak "$long") > limit_kib)); then
    echo "reading a 50 MB line needs more than $limit_kib KiB" >&2
    exit 1
fi
