#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tuner-cli on a USB adapter that can be pulled out and plugged in again: boots Debian's kernel
# in qemu, where cp2112_emulator.c makes a CP2112 bridge through uhid for the kernel's
# hid-cp2112 driver, and runs a guest script there with the built program:
#   tuner_cli_unplug_in_guest.guest.sh        status --watch across an unplug and a replug;
#   tuner_cli_sweep_unplug_in_guest.guest.sh  a sweep across one, plugged in again or never.
# Exit 0: passed; 77: skipped, no qemu or i2c-tools on this machine.
#
#   tests/qemu/cp2112_in_guest.sh GUEST_SCRIPT TUNER_CLI [CACHE_DIR]  (default build/qemu-cache)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
script=${1:?usage: $0 GUEST_SCRIPT TUNER_CLI [CACHE_DIR]}
cli=${2:?usage: $0 GUEST_SCRIPT TUNER_CLI [CACHE_DIR]}
cache=${3:-$here/../../build/qemu-cache}
name=$(basename "$script" .guest.sh)

skip() { echo "$name: skipped: $*" >&2; exit 77; }
command -v qemu-system-x86_64 >/dev/null || skip "no qemu-system-x86_64 (apt-get install qemu-system-x86)"
[[ -x /usr/sbin/i2cset ]] || skip "no i2c-tools (apt-get install i2c-tools)"
[[ -x $cli ]] || { echo "$name: $cli is not an executable" >&2; exit 1; }
command -v gcc >/dev/null || { echo "$name: 'gcc' is missing" >&2; exit 1; }

"$here/make-guest.sh" "$cache"
work=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")
trap 'rm -rf "$work"' EXIT
gcc -O2 -Wall -Wextra -Werror -o "$work/cp2112_emulator" "$here/cp2112_emulator.c"
# Under TCG the boot takes about 5 s and a script 10 to 20: each lost transaction waits out
# the driver's 50 ms, and the program looks for the bus again once a second.
"$here/run-in-guest.sh" --cache "$cache" --bin "$cli" --bin "$work/cp2112_emulator" \
    --script "$script" --timeout 240
