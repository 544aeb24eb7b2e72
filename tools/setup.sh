#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what the build needs on Debian 12 (with `release`, what the Windows packages need too;
# with `test`, what the tests need), from Debian's packages, and only what is missing. Sourced by
# run.sh, release.sh and test.sh.
set -euo pipefail

packages=(
    build-essential cmake ninja-build git pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev libxkbcommon-dev libxcb1-dev libdbus-1-dev
    fonts-dejavu-core scdoc
)
if [ "${1:-}" = release ] || [ "${1:-}" = test ]; then
    packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix nsis osslsigncode)
fi
if [ "${1:-}" = test ]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev libxtst-dev librapidcheck-dev)
    packages+=(xvfb xauth xdotool libxtst6 x11-utils imagemagick python3 clang libclang-rt-14-dev
                  openbox icewm fluxbox)
    # The Windows programs: cross compilers, Debian's googletest sources for their tests, Wine
    # (wine32 for the 32-bit program, from the i386 architecture), the installer's compiler and
    # Authenticode signing with a throw-away certificate.
    packages+=(g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest wine wine64 wine32:i386
               nsis osslsigncode openssl)
    # Packaging, desktop files and accessibility checks (AT-SPI on a private D-Bus session), and
    # a headless Wayland compositor for the app id.
    packages+=(lintian appstream desktop-file-utils dbus-bin dbus-daemon dbus-session-bus-common
               at-spi2-core python3-pyatspi weston qt6-wayland)
    # The release: hardening-check (devscripts) judges the Linux program, diffoscope shows what
    # two builds of one commit differ in, and the winget manifests are read as YAML.
    packages+=(devscripts diffoscope-minimal python3-yaml)
    # Security checks: the start-up under strace, and dbus-launch to show no bus is autolaunched.
    packages+=(strace dbus-x11)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        as_root=(sudo)
    fi
    # Packages of another architecture (wine32:i386) need it added first.
    for package in "${missing[@]}"; do
        if [[ $package == *:* ]] && ! dpkg --print-foreign-architectures | grep -qx "${package#*:}"; then
            "${as_root[@]}" dpkg --add-architecture "${package#*:}"
        fi
    done
    "${as_root[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# RapidCheck's sources for the Windows builds' model runs, built there with the cross compiler as
# GoogleTest's are (Debian's librapidcheck-dev holds a Linux library only): Debian's source
# package, unpacked into /usr/src/rapidcheck. apt-get source needs the source lists of Debian's
# own suites; where the system has none, they are added beside its binary ones.
if [ "${1:-}" = test ] && [ ! -f /usr/src/rapidcheck/CMakeLists.txt ]; then
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        as_root=(sudo)
    fi
    if ! apt-cache showsrc rapidcheck 2>/dev/null | grep -q '^Package: rapidcheck'; then
        if [ -f /etc/apt/sources.list.d/debian.sources ]; then
            sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
                "${as_root[@]}" tee /etc/apt/sources.list.d/tilemap-editor-src.sources >/dev/null
        fi
        if [ -f /etc/apt/sources.list ]; then
            sed -n 's/^deb /deb-src /p' /etc/apt/sources.list |
                "${as_root[@]}" tee /etc/apt/sources.list.d/tilemap-editor-src.list >/dev/null
        fi
        "${as_root[@]}" apt-get update -q
    fi
    unpacked=$(mktemp -d)
    chmod 755 "$unpacked" # apt-get fetches as its own user
    (cd "$unpacked" && apt-get source -q rapidcheck)
    "${as_root[@]}" mkdir -p /usr/src
    "${as_root[@]}" rm -rf /usr/src/rapidcheck
    "${as_root[@]}" cp -r "$unpacked"/rapidcheck-*/. /usr/src/rapidcheck
    rm -rf "$unpacked"
fi
