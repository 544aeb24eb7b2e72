# SPDX-License-Identifier: MIT
# Sourced by the checks that CTest runs with a program it built and that also run alone.
#   given_or_built GIVEN TARGET PATH
# Prints GIVEN if it is not empty; otherwise builds TARGET in build/ and prints build/PATH.
# Needs $root, the source folder.
given_or_built() {
    if [ -n "$1" ]; then
        echo "$1"
        return
    fi
    # A command substitution does not stop at a failure of its own (set -e): return it.
    (cd "$root" && cmake --preset release >/dev/null) || return
    cmake --build "$root/build" --target "$2" >/dev/null || return
    echo "$root/build/$3"
}
