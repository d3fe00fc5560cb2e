#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the panel, the command-line tool, the tests and the benchmark
# need, only those missing. The qemu test also downloads (never installs) Debian's kernel and
# busybox-static packages into the build folder: tests/qemu/make-guest.sh.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libgl-dev
    libcairo2-dev libpango1.0-dev nlohmann-json3-dev
    libtomlplusplus-dev nettle-dev libre2-dev
    fonts-liberation2 fonts-dejavu-core
    sigrok-cli
    libbenchmark-dev
    binutils-mingw-w64-x86-64
    i2c-tools
    qemu-system-x86 cpio kmod xz-utils
    scdoc dpkg-dev file lintian desktop-file-utils bash-completion
    python3-pyvisa python3-pyvisa-py lxi-tools python3-pymeasure netcat-openbsd
    libavahi-client-dev avahi-daemon avahi-utils dbus-daemon
    gettext locales
    libxml2-utils poppler-utils
    libsqlite3-dev libpq-dev postgresql-15 sqlite3
    libcpp-httplib-dev chromium chromium-driver python3-selenium
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -qq
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# tuner-cli speaks the locale's language. Its tests need no generated locale (C is English,
# C.UTF-8 with LANGUAGE=ru Russian), but one of them also runs it as a Russian user would, under
# ru_RU.UTF-8, when that locale exists.
wanted=()
for l in ru_RU.UTF-8 en_US.UTF-8; do
    locale -a 2>/dev/null | grep -qix "${l/UTF-8/utf8}" || wanted+=("$l")
done
if [ ${#wanted[@]} -gt 0 ]; then
    echo "Generating locales: ${wanted[*]}"
    for l in "${wanted[@]}"; do
        "${sudo[@]}" sed -i "s/^# *\($l UTF-8\)/\1/" /etc/locale.gen
    done
    "${sudo[@]}" locale-gen >/dev/null
fi
