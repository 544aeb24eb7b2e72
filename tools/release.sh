#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release into dist/: the Debian package, the two Windows ZIPs and installers,
# SHA256SUMS over those five, and the winget manifests (dist/winget/). Only what the packages hold
# is built, in folders of its own (build-release/linux, win64, win32), so that build/ stays as
# tools/run.sh or tools/test.sh left it. Two runs on one commit make the same bytes anywhere
# (cmake/reproducible.cmake): every time stamp is SOURCE_DATE_EPOCH, the commit's date unless the
# environment gives another. A work tree with uncommitted changes is released as <version>-dirty.
# Signing takes TILEMAP_SIGN_CERT, TILEMAP_SIGN_KEY and TILEMAP_SIGN_TIMESTAMP_URL from the
# environment (README.md, Windows), the winget manifests TILEMAP_INSTALLER_URL.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$root/tools/setup.sh" release
jobs=$(nproc)
fail() {
    echo "release.sh: $*" >&2
    exit 1
}

cd "$root"
# The modes of the packages' folders and members come from it, as dpkg-buildpackage sets it.
umask 022
# The commit's date, or in a tree with no git the release date (as cmake/reproducible.cmake).
if [ -z "${SOURCE_DATE_EPOCH+set}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null) ||
        SOURCE_DATE_EPOCH=$(date -u -d "$(sed -n 's/^set(TILEMAP_RELEASE_DATE \(.*\))$/\1/p' CMakeLists.txt)" +%s)
fi
[[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] ||
    fail "SOURCE_DATE_EPOCH must be a number of seconds since 1970, not \"$SOURCE_DATE_EPOCH\""
# 1980-01-01: ZIP holds no earlier time.
((SOURCE_DATE_EPOCH >= 315532800)) ||
    fail "SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH is before 1980, which a ZIP cannot hold"
export SOURCE_DATE_EPOCH
suffix=
if git rev-parse --git-dir >/dev/null 2>&1 && ! git diff --quiet HEAD --; then
    suffix=-dirty
    echo "release.sh: the work tree has uncommitted changes: this release is not the commit's, and its" \
         "version says so (-dirty)" >&2
fi
echo "== release of $(git log -1 --format=%h 2>/dev/null || echo 'a tree with no git')$suffix," \
     "time stamps $(date -u -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M:%S UTC')"

builds="$root/build-release"
options=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DTILEMAP_BUILD_TESTS=OFF -DTILEMAP_BUILD_BENCHMARKS=OFF
         -DTILEMAP_WERROR=ON "-DTILEMAP_VERSION_SUFFIX=$suffix")
# Given again each time, so that a run without them does not sign with an earlier run's.
windows=("-DTILEMAP_SIGN_CERT=${TILEMAP_SIGN_CERT:-}" "-DTILEMAP_SIGN_KEY=${TILEMAP_SIGN_KEY:-}"
         "-DTILEMAP_SIGN_TIMESTAMP_URL=${TILEMAP_SIGN_TIMESTAMP_URL:-}")
# Where the installers will be published, for the winget manifests; the build's own otherwise.
if [ -n "${TILEMAP_INSTALLER_URL:-}" ]; then
    windows+=("-DTILEMAP_INSTALLER_URL=$TILEMAP_INSTALLER_URL")
fi
# The three configure side by side (each mostly waits on its compiler checks), then build one
# after the other with every core.
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
configure() {
    local name=$1
    shift
    if ! cmake -S "$root" -B "$builds/$name" "${options[@]}" "$@" >"$logs/$name" 2>&1; then
        cat "$logs/$name" >&2
        return 1
    fi
    grep -i -A3 'warning' "$logs/$name" >&2 || true
}
configure linux & linux=$!
configure win64 --toolchain "$root/cmake/mingw-w64-x86_64.cmake" "${windows[@]}" & win64=$!
configure win32 --toolchain "$root/cmake/mingw-w64-i686.cmake" "${windows[@]}" & win32=$!
status=0
for pid in "$linux" "$win64" "$win32"; do
    wait "$pid" || status=1
done
((status == 0)) || fail "configuring failed"

cmake --build "$builds/linux" -j "$jobs" --target tilemap-editor manual package-changelog
for arch in win64 win32; do
    cmake --build "$builds/$arch" -j "$jobs" --target installer
done

dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$builds/linux/CMakeCache.txt")$suffix
# cpack writes into a folder of its own, emptied first, so that nothing of an earlier run's is
# taken along.
package() {
    local build=$1 generator=$2
    rm -rf "$build/packages"
    (cd "$build" && cpack -G "$generator" -B "$build/packages" >/dev/null)
}
package "$builds/linux" DEB
cp "$builds/linux/packages/tilemap-editor_${version}_$(dpkg --print-architecture).deb" "$dist/"
for arch in win64 win32; do
    package "$builds/$arch" ZIP
    cp "$builds/$arch/packages/tilemap-editor-$version-$arch.zip" \
       "$builds/$arch/tilemap-editor-$version-$arch-setup.exe" "$dist/"
done
cmake -DDIST="$dist" -P "$builds/win64/winget-manifests.cmake" >/dev/null
(cd "$dist" && sha256sum -- *.deb *.zip *.exe >SHA256SUMS)
echo "== dist/, version $version"
(cd "$dist" && cat SHA256SUMS && ls winget/*)
