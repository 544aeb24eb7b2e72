#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a cross-built test program under Wine in the given prefix, of the given kind (win64 or
# win32): wine-run.sh PREFIX ARCH PROGRAM ARGS.
export WINEPREFIX="$1" WINEARCH="$2"
shift 2
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
