#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Model runs for a given time, each with a seed of its own, reporting every distinct failure once
# (its seed, what differed and the shrunk sequence, rows to paste into kReplays):
#   bash tools/model-runs.sh [SECONDS] [ACTIONS] [-- PROGRAM ARGS...]
# SECONDS defaults to 3600 and ACTIONS (the longest run) to 400. PROGRAM defaults to the Qt
# build's build/tests/model/model_tests (offscreen); for the Windows program, give it with its
# runner, e.g. -- cmake/wine-run.sh "$PWD/build-win64/wineprefix" win64
# build-win64/tests/model/model_tests.exe, the prefix's server up (see tools/windows-tests.sh).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-3600}
actions=${2:-400}
shift $(($# < 2 ? $# : 2))
[ "${1:-}" != -- ] || shift
program=("$@")
if ((${#program[@]} == 0)); then
    program=("$root/build/tests/model/model_tests")
    export QT_QPA_PLATFORM=offscreen
fi

declare -A seen
end=$((SECONDS + seconds))
runs=0 failures=0 checked=0 distinct=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
while ((SECONDS < end)); do
    seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
    status=0
    # A hang is a failure too: no run of this length takes ten minutes.
    TILEMAP_RANDOM_SEED=$seed TILEMAP_RANDOM_ACTIONS=$actions TILEMAP_RANDOM_RUNS=20 \
        timeout 600 "${program[@]}" --gtest_filter='ModelRuns.*' >"$log" 2>&1 || status=$?
    runs=$((runs + 1))
    count=$(sed -n 's/^model runs: \([0-9]*\) actions checked.*/\1/p' "$log" | tail -1)
    checked=$((checked + ${count:-0}))
    ((status != 0)) || continue
    failures=$((failures + 1))
    # What differed at the shrunk sequence's last step, its numbers left out, tells one failure
    # from another.
    what=$(sed -n 's/^Expands to://p; /^"/p' "$log" | tail -1 | tr -d '0-9')
    [ -n "$what" ] || what="status $status: $(grep -m1 -iE 'error|exception|timeout' "$log" || true)"
    if [ -z "${seen[$what]:-}" ]; then
        seen[$what]=$seed
        distinct=$((distinct + 1))
        echo "== failure (seed $seed, exit status $status)"
        sed -n '/^Falsifiable/,/^model runs: [0-9]* actions checked/p' "$log"
        echo "replay: TILEMAP_RANDOM_SEED=$seed TILEMAP_RANDOM_ACTIONS=$actions TILEMAP_RANDOM_RUNS=20"
    fi
done
echo "model-runs.sh: $runs programs, $checked actions checked, $failures failing," \
    "$distinct distinct"
((failures == 0))
