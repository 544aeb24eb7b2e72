#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the map reader fuzz target with clang and runs it for a bounded time on a copy of the
# seed corpus. FUZZ_SECONDS (default 60) sets the length; any finding fails the run and is kept
# in build-fuzz/artifacts/.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-fuzz"
seconds=${FUZZ_SECONDS:-60}

cd "$root"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/fuzz/corpus" "$work/corpus"
rm -f "$work/corpus/.gitattributes"
mkdir -p "$build/artifacts"

# Inputs go up to two read chunks, so lines that cross a chunk boundary get explored.
log="$build/fuzz.log"
status=0
"$build/fuzz/map_reader_fuzzer" "$work/corpus" \
    -max_total_time="$seconds" -max_len=140000 -rss_limit_mb=1024 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$build/artifacts/" >"$log" 2>&1 || status=$?
if ((status != 0)); then
    tail -n 60 "$log"
    echo "the map reader fuzz run failed (status $status); full log: $log" >&2
    exit "$status"
fi
grep -E 'INITED|DONE|stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)' "$log"
