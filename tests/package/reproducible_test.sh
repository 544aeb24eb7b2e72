#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two releases of one source, made by tools/release.sh one after the other in two folders of
# different names (and different lengths), from copies whose files have different times, the
# second in another time zone and with another umask: every artefact must be the same byte for
# byte. On a difference, diffoscope shows what differs. Then
# the winget manifests of the first are checked against its installers (winget_test.py).
# The copies are clones of the source's repository with its work tree's files laid over them, so
# that the commit's date and a dirty tree are seen as release.sh sees them in the source.
# Usage: reproducible_test.sh SOURCE
set -euo pipefail
source=$(cd "$1" && pwd)
# Unsigned: signed builds are the signing test's (tests/package/signing_test.sh).
unset TILEMAP_SIGN_CERT TILEMAP_SIGN_KEY TILEMAP_SIGN_TIMESTAMP_URL
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

copy() {
    local target=$1
    if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
        git clone -q --no-checkout "$source" "$target"
        git -C "$target" checkout -q "$(git -C "$source" rev-parse HEAD)"
        # The work tree's files as they are now, changed or not yet committed, stamped with the
        # time of the copy (tar -m).
        (cd "$source" && git ls-files -z --cached --others --exclude-standard |
            tar -c --null --no-recursion -T -) | tar -x -m -C "$target"
    else
        (cd "$source" && tar -c --exclude='./build*' --exclude=./dist .) | tar -x -m -C "$target"
    fi
}

# The artefacts compared: what dist/ holds, and the two programs the Windows packages hold.
artefacts() {
    (cd "$1" && find dist -type f | LC_ALL=C sort &&
        echo build-release/win64/tilemap-editor.exe build-release/win32/tilemap-editor.exe | tr ' ' '\n')
}

folders=("$work/first" "$work/the-second-release-folder")
# The second by a builder of another time zone and umask.
settings=("" "TZ=Pacific/Kiritimati; umask 077")
started=()
for i in 0 1; do
    folder=${folders[$i]}
    mkdir "$folder"
    copy "$folder"
    started+=("$(date +%s)")
    echo "== release in $folder${settings[$i]:+ (${settings[$i]})}"
    (eval "${settings[$i]}" && export TZ && cd "$folder" && bash tools/release.sh >"$work/release.log" 2>&1) ||
        fail "tools/release.sh in $folder:$(printf '\n')$(cat "$work/release.log")"
    grep -A10 '^== dist/' "$work/release.log"
done
((started[1] > started[0])) || fail "the two releases started within the same second"

first=${folders[0]} second=${folders[1]}
[ "$(artefacts "$first")" = "$(artefacts "$second")" ] ||
    fail "the two releases made different files:$(printf '\n')$(diff <(artefacts "$first") <(artefacts "$second"))"
differ=()
while read -r artefact; do
    if ! cmp -s "$first/$artefact" "$second/$artefact"; then
        differ+=("$artefact")
    fi
done < <(artefacts "$first")
if ((${#differ[@]})); then
    for artefact in "${differ[@]}"; do
        echo "== differs: $artefact"
        timeout 600 diffoscope --text - --max-report-size 400000 "$first/$artefact" "$second/$artefact" || true
    done
    fail "${#differ[@]} artefacts differ between the two releases: ${differ[*]}"
fi
echo "== the same in both ($(artefacts "$first" | wc -l) files):"
(cd "$first" && artefacts . | xargs sha256sum)

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$first/build-release/linux/CMakeCache.txt")
suffix=$(sed -n 's/^TILEMAP_VERSION_SUFFIX:STRING=//p' "$first/build-release/linux/CMakeCache.txt")
/usr/bin/python3 "$source/tests/package/winget_test.py" "$first/dist" "$first/build-release/win64/common.nsh" \
    "$version$suffix"
echo passed
