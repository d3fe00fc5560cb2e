#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the panel, the command-line tool, the tests and the benchmark
# need, only those missing. The qemu test also downloads (never installs) Debian's kernel and
# busybox-static packages into the build folder: tests/qemu/make-guest.sh.
set -euo pipefail

packages=(
    cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libcairo2-dev nlohmann-json3-dev
    fonts-liberation2
    sigrok-cli
    libbenchmark-dev
    binutils-mingw-w64-x86-64
    i2c-tools
    qemu-system-x86 cpio kmod xz-utils
    scdoc dpkg-dev file lintian desktop-file-utils bash-completion
    python3-pyvisa python3-pyvisa-py lxi-tools
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
