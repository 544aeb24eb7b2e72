#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a cross-built test program under Wine in the given prefix, of the given kind (win64 or
# win32): wine-run.sh PREFIX ARCH PROGRAM ARGS.
source "$(dirname "${BASH_SOURCE[0]}")/../tools/display.sh"
wine_environment "$1" "$2"
shift 2
exec wine "$@"
