#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Cross-builds the Windows program, its installer and its tests for x86-64 (build-win64) and i686
# (build-win32), see cmake/windows.cmake, and runs the tests under Wine, each architecture in
# prefixes made afresh for this run inside its build folder. The two run side by side: each has
# its own prefixes and so its own Windows desktops. Name one architecture to run that one alone:
#   bash tools/windows-tests.sh [win64|win32]...
set -euo pipefail
[ -z "${TILEMAP_TRACE:-}" ] || set -x
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
architectures=("$@")
((${#architectures[@]})) || architectures=(win64 win32)

# Built one after the other, each with every core: side by side they would only take turns.
for arch in "${architectures[@]}"; do
    (cd "$root" && cmake --preset "$arch")
    cmake --build "$root/build-$arch" -j "$jobs"
done

source "$root/tools/display.sh"
logs=()
at_exit 'rm -f "${logs[@]}"'

# One architecture's prefixes and tests, on the X display given. The 32-bit program runs in a
# 32-bit prefix (WINEARCH=win32), as on 32-bit Windows: no 64-bit half there can stand in for a
# part it lacks.
stage() {
    local arch=$1 build="$root/build-$1"
    export DISPLAY=$2
    # The architectures are named as Wine names its prefixes' kinds.
    wine_environment "$build/wineprefix" "$arch"
    # Copies of the prefix for the cases at 192 dpi and under the oldest Windows version the
    # program supports (cmake/windows.cmake), each with a server and a Windows desktop of its own.
    local hidpi="$build/wineprefix-hidpi" oldest="$build/wineprefix-win7"
    wine_stop "$hidpi" "$oldest"
    rm -rf "$hidpi" "$oldest"
    wine_make_prefix --afresh
    # The behaviour tests' windows are left to Wine alone (no window-manager hints), which closes
    # a window at once instead of after two seconds; the program itself keeps the default.
    for tests in behaviour_tests model_tests win32_window_tests; do
        timeout 60 wine reg add "HKCU\\Software\\Wine\\AppDefaults\\$tests.exe\\X11 Driver" \
            /v Managed /d N /f >/dev/null
    done
    wineserver -k
    # Copies, not second wineboots, which would cost as much again.
    cp -a --reflink=auto "$WINEPREFIX" "$hidpi"
    cp -a --reflink=auto "$WINEPREFIX" "$oldest"
    # 192 dpi is Windows' 200 %.
    WINEPREFIX="$hidpi" timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
        /t REG_DWORD /d 192 /f >/dev/null
    WINEPREFIX="$oldest" timeout 60 winecfg -v win7
    local said
    said=$(WINEPREFIX="$oldest" timeout 60 wine reg query \
        'HKLM\Software\Microsoft\Windows NT\CurrentVersion' /v CurrentVersion)
    if ! grep -q '6\.1' <<<"$said"; then
        echo "windows-tests.sh: $oldest does not say Windows 7: $said" >&2
        return 1
    fi
    for prefix in "$WINEPREFIX" "$hidpi" "$oldest"; do
        WINEPREFIX="$prefix" wine_keep_server
        # Its desktop too (see the program): it goes with the server.
        "$root/cmake/wine-run.sh" "$prefix" "$arch" "$build/tests/win32/holddesktop.exe" \
            </dev/null >/dev/null 2>&1 &
    done
    local log status=0
    log=$(mktemp)
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 120 2>&1 | tee "$log" ||
        status=$?
    ((status)) || { rm -f "$log"; return 0; }
    # Wine's loader now and then dies of a segmentation fault of its own as a test program that
    # has passed ends (seen on loaded machines, the program's output complete): a fault of the
    # Windows program itself ends it with an exception code, never with the host's signal. When
    # such crashes are all that failed, those tests run once more, and must pass then.
    local failed crashed
    failed=$(sed -n '/^The following tests FAILED:/,$p' "$log" | grep -E '^[[:space:]]+[0-9]+ - ' || true)
    crashed=$(grep -E ' \(SEGFAULT\)$' <<<"$failed" | sed -E 's/^[[:space:]]+[0-9]+ - (.*) \(SEGFAULT\)$/\1/' || true)
    rm -f "$log"
    if [ -z "$crashed" ] || [ "$(wc -l <<<"$failed")" != "$(wc -l <<<"$crashed")" ]; then
        return "$status"
    fi
    echo "== Wine's loader crashed in $(wc -l <<<"$crashed") test(s), and nothing else failed; once more:"
    local names
    names=$(sed 's/[][\.*^$()+?{}|]/\\&/g' <<<"$crashed" | paste -sd '|')
    ctest --test-dir "$build" --output-on-failure --timeout 120 -R "^($names)\$"
}

pids=()
for arch in "${architectures[@]}"; do
    # Wine's desktop processes are started with each prefix's first program and need an X
    # display for good: a private Xvfb for each architecture (each end-to-end test starts another
    # for its own windows). The behaviour tests' windows and the pointer they move are on it, so
    # the two architectures never share one. Its screen bounds the windows of every program of
    # the prefix, so it is larger than any test's (the window larger than the map at 192 dpi is
    # 2000 pixels a side).
    display_start 2400x2200
    # Whatever happens in the stage, every prefix's server and every program still running in it
    # end before the Xvfb does.
    wine_stop_at_exit "$root/build-$arch/wineprefix" "$root/build-$arch/wineprefix-hidpi" \
        "$root/build-$arch/wineprefix-win7"
    log=$(mktemp)
    logs+=("$log")
    (stage "$arch" "$display") >"$log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!pids[@]}"; do
    status=0
    wait "${pids[$i]}" || status=$?
    echo "== Windows tests, ${architectures[$i]}"
    cat "${logs[$i]}"
    if ((status)); then
        echo "== Windows tests, ${architectures[$i]}: failed (status $status)"
        failed=1
    fi
done
exit "$failed"
