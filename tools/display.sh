# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Private X displays and Wine prefixes for the shell scripts (tools/windows-tests.sh, bench/*.sh,
# tools/screenshot-wine.sh, cmake/wine-run.sh, tests/package/signing_test.sh). Sourced; the
# Python tests have their own in tests/e2e/harness.py. Everything started here is stopped at exit
# by its own pid or through its own prefix's server, never by name: other runs share the machine.
#
#   display_start WIDTHxHEIGHT  an Xvfb on a display it picks itself; sets $display, exports DISPLAY
#   wine_environment PREFIX [ARCH]  exports the Wine variables for PREFIX (ARCH: win64 or win32)
#   wine_home  the home folder of $WINEPREFIX's Windows user: PREFIX.home, made if missing
#   wine_make_prefix [--afresh]  makes $WINEPREFIX (again, with --afresh) and leaves no server up
#   wine_keep_server  a server for $WINEPREFIX that stays up, warmed by one program
#   wine_stop [PREFIX...]  stops the servers of these prefixes (default $WINEPREFIX)
#   wine_stop_at_exit PREFIX...  stops their servers at exit
#   at_exit COMMAND  runs COMMAND at exit (in place of a trap of one's own, which would replace
#                    this one); the last one registered runs first

_display_exits=()
_display_at_exit() {
    local i
    for ((i = ${#_display_exits[@]} - 1; i >= 0; i--)); do
        eval "${_display_exits[$i]}" || true
    done
}
trap _display_at_exit EXIT
at_exit() { _display_exits+=("$1"); }

display_start() {
    local size=$1 folder pid i
    folder=$(mktemp -d)
    # -noreset: by default the server resets when its last client leaves and refuses the next one
    # for a moment; each probe and each program is a client of its own.
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$folder/display" \
        >/dev/null 2>"$folder/log" &
    pid=$!
    at_exit "kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf $(printf %q "$folder")"
    # The number is written once the server listens; the probe shows it takes clients (20 s: a
    # loaded machine may be slow to start it).
    for ((i = 0; i < 200; i++)); do
        if [ -s "$folder/display" ]; then
            display=":$(head -n1 "$folder/display")"
            if DISPLAY=$display xdpyinfo >/dev/null 2>&1; then
                export DISPLAY=$display
                return 0
            fi
        fi
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$folder/log" >&2
    return 1
}

wine_environment() {
    export WINEPREFIX=$1 WINEDEBUG=-all
    [ -z "${2:-}" ] || export WINEARCH=$2
    # No .NET or HTML engine: prefixes are made without asking to download them. No menu
    # builder: it would write menu entries for the prefix's programs into the real home.
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}

# Wine links the user's Desktop, Documents, Downloads and the like to folders of HOME as it makes
# a prefix: a home of the prefix's own keeps it out of the real one.
wine_home() {
    mkdir -p "${WINEPREFIX%/}.home"
    echo "${WINEPREFIX%/}.home"
}

wine_stop() {
    local prefix
    for prefix in "${@:-$WINEPREFIX}"; do
        [ ! -d "$prefix" ] || WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
    done
}

wine_stop_at_exit() {
    local prefix
    for prefix in "$@"; do
        at_exit "wine_stop $(printf %q "$prefix")"
    done
}

wine_make_prefix() {
    if [ "${1:-}" = --afresh ]; then
        # A server left from an earlier run would keep serving the old prefix's files.
        wine_stop
        rm -rf "$WINEPREFIX"
    fi
    [ -d "$WINEPREFIX" ] && return 0
    HOME=$(wine_home) timeout 120 wineboot -i
    # The wineboot left running for a few seconds goes with its server.
    wineserver -k 2>/dev/null || true
    # Even those links become folders of the prefix itself.
    local entry
    for entry in "$WINEPREFIX"/drive_c/users/*/*; do
        if [ -L "$entry" ]; then
            rm "$entry"
            mkdir "$entry"
        fi
    done
}

# A server that stays up, warmed by one program (which also starts the desktop process):
# otherwise each program's start waits for a fresh server, and Wine's helpers hold each
# program's output open after it ends. One left from before goes first.
wine_keep_server() {
    wine_stop
    wineserver -p >/dev/null 2>&1 </dev/null
    timeout 60 wine cmd /c exit
}
