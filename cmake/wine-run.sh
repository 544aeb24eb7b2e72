#!/bin/sh
# SPDX-License-Identifier: MIT
# Runs a cross-built test program under Wine in the given prefix: wine-run.sh PREFIX PROGRAM ARGS.
export WINEPREFIX="$1"
shift
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec wine "$@"
