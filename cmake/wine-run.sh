#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a cross-built test program under Wine in the given prefix, of the given kind (win64 or
# win32): wine-run.sh PREFIX ARCH PROGRAM ARGS.
source "$(dirname "${BASH_SOURCE[0]}")/../tools/display.sh"
wine_environment "$1" "$2"
# A prefix Wine makes here on first use links into this home, never the real one.
HOME=$(wine_home)
export HOME
# The loader of the program's own architecture: /usr/bin/wine starts a 64-bit program through the
# 32-bit loader and start.exe, a second process, whose ShellExecuteEx a busy machine has seen
# fail ("Internal error") before the test ran at all.
loader=/usr/lib/wine/wine
[ "$2" != win64 ] || loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=wine
shift 2
exec "$loader" "$@"
