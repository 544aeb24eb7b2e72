#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Authenticode signing of the Windows build: with a throw-away certificate made here and given
# through the environment, a build of its own signs the program, the installer and the
# uninstaller the installer writes (osslsigncode verifies each against that certificate); with a
# key that does not sign, the build fails and leaves no unsigned program or installer.
# Usage: signing_test.sh SOURCE TOOLCHAIN
set -euo pipefail
source=$1 toolchain=$2
source "$source/tools/display.sh"
work=$(mktemp -d)
at_exit 'rm -rf "$work"'
wine_environment "$work/prefix"
wine_stop_at_exit "$WINEPREFIX"
fail() {
    echo "FAILED: $*" >&2
    exit 1
}

openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Tile Map Editor test signer" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
build="$work/build"
TILEMAP_SIGN_CERT="$work/cert.pem" TILEMAP_SIGN_KEY="$work/key.pem" \
    cmake -S "$source" -B "$build" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DTILEMAP_BACKEND=win32 -DTILEMAP_BUILD_TESTS=OFF -DTILEMAP_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target installer >/dev/null

verify() {
    osslsigncode verify -CAfile "$work/cert.pem" -in "$1" >"$work/verify.txt" 2>&1 ||
        fail "$1 is not signed by the test certificate:$(printf '\n')$(cat "$work/verify.txt")"
}
program="$build/tilemap-editor.exe"
setup=("$build"/tilemap-editor-*-setup.exe)
verify "$program"
verify "${setup[0]}"
# The uninstaller is inside the installer: what the installer writes is checked.
python3 "$source/tests/e2e/with_display.py" wine "${setup[0]}" /S '/D=C:\signed' ||
    fail "the signed installer did not install"
verify "$WINEPREFIX/drive_c/signed/uninstall.exe"
verify "$WINEPREFIX/drive_c/signed/tilemap-editor.exe"

echo "not a key" >"$work/not-a-key.pem"
cmake -S "$source" -B "$build" -DTILEMAP_SIGN_KEY="$work/not-a-key.pem" >/dev/null
# The installer alone (its signing fails), then the program and the installer.
for remove in "" "$program"; do
    rm -f "${setup[0]}" $remove
    if cmake --build "$build" --target installer >"$work/build.txt" 2>&1; then
        fail "a build whose signing failed passed"
    fi
    for file in "$program" "${setup[0]}"; do
        [ ! -e "$file" ] || verify "$file"
    done
done
echo passed
