#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Authenticode signing of the Windows build: with a throw-away certificate made here and given
# through the environment, a build of its own signs the program, the installer and the
# uninstaller the installer writes (osslsigncode verifies each against that certificate), and
# the build says that these signatures will not outlive the certificate; a second such build in a
# folder of another name makes the same program and installer once their signatures are removed
# (osslsigncode remove-signature); with a timestamp server (TILEMAP_SIGN_TIMESTAMP_URL, a
# throw-away one here) the signatures carry its countersignature; with a key that does not sign,
# the build fails and leaves no unsigned program or installer.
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
# A signed build in folder $1, with the options given after it; what configuring it said is in
# $1.txt.
signed_build() {
    TILEMAP_SIGN_CERT="$work/cert.pem" TILEMAP_SIGN_KEY="$work/key.pem" \
        cmake -S "$source" -B "$1" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DTILEMAP_BACKEND=win32 -DTILEMAP_BUILD_TESTS=OFF -DTILEMAP_BUILD_BENCHMARKS=OFF "${@:2}" \
        >"$1.txt" 2>&1 || fail "configuring $1:$(printf '\n')$(cat "$1.txt")"
    cmake --build "$1" --target installer >/dev/null
}
build="$work/build"
signed_build "$build"
grep -q "will stop validating when the certificate expires" "$build.txt" ||
    fail "a build signing without a timestamp server does not say so:$(printf '\n')$(cat "$build.txt")"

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

# The same source signed again elsewhere: the same files, signatures aside.
again="$work/another-signed-build"
signed_build "$again"
unsigned() {
    osslsigncode remove-signature -in "$1" -out "$2" >/dev/null || fail "could not remove the signature of $1"
}
for file in tilemap-editor.exe "$(basename "${setup[0]}")"; do
    unsigned "$build/$file" "$work/first-$file"
    unsigned "$again/$file" "$work/second-$file"
    cmp "$work/first-$file" "$work/second-$file" ||
        fail "$file differs between two signed builds once the signatures are removed"
done

# Countersigned by a timestamp server of its own, with a TSA certificate of its own.
tsa="$work/tsa"
mkdir "$tsa"
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Tile Map Editor test TSA" \
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=critical,timeStamping" \
    -keyout "$tsa/key.pem" -out "$tsa/cert.pem" 2>/dev/null
echo 01 >"$tsa/serial"
printf '%s\n' "[ tsa ]" "default_tsa = tsa_config" "[ tsa_config ]" "serial = $tsa/serial" \
    "signer_cert = $tsa/cert.pem" "signer_key = $tsa/key.pem" "signer_digest = sha256" \
    "default_policy = 1.3.6.1.4.1.4146.2.3" "digests = sha256" "ess_cert_id_alg = sha256" >"$tsa/openssl.cnf"
coproc server { exec python3 "$source/tests/package/timestamp_server.py" "$tsa/openssl.cnf"; }
at_exit "kill $server_PID 2>/dev/null || true"
read -r url <&"${server[0]}" || fail "the timestamp server did not start"
stamped="$work/stamped-build"
signed_build "$stamped" "-DTILEMAP_SIGN_TIMESTAMP_URL=$url"
if grep -q "will stop validating" "$stamped.txt"; then
    fail "a build with a timestamp server says its signatures will not outlive the certificate"
fi
for file in tilemap-editor.exe "$(basename "${setup[0]}")"; do
    osslsigncode verify -CAfile "$work/cert.pem" -TSA-CAfile "$tsa/cert.pem" -in "$stamped/$file" \
        >"$work/verify.txt" 2>&1 || fail "$file with a timestamp does not verify:$(printf '\n')$(cat "$work/verify.txt")"
    grep -q "Timestamp Server Signature verification: ok" "$work/verify.txt" ||
        fail "$file carries no timestamp:$(printf '\n')$(cat "$work/verify.txt")"
done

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
