#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tuner-cli's sweep on a USB adapter pulled out in the middle: plugged in again (the sweep
# waits, measures the point again and goes on) and never again (it stops with exit code 1, the
# records measured intact). Boots Debian's kernel in qemu, where cp2112_emulator.c makes a
# CP2112 bridge through uhid for the kernel's hid-cp2112 driver, and runs the built program
# there (tuner_cli_sweep_unplug_in_guest.guest.sh). Exit 0: passed; 77: skipped, no qemu or
# i2c-tools on this machine.
#
#   tests/qemu/tuner_cli_sweep_unplug_in_guest.sh TUNER_CLI [CACHE_DIR]   (default build/qemu-cache)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=${1:?usage: $0 TUNER_CLI [CACHE_DIR]}
cache=${2:-$here/../../build/qemu-cache}

skip() { echo "tuner_cli_sweep_unplug_in_guest: skipped: $*" >&2; exit 77; }
command -v qemu-system-x86_64 >/dev/null || skip "no qemu-system-x86_64 (apt-get install qemu-system-x86)"
[[ -x /usr/sbin/i2cset ]] || skip "no i2c-tools (apt-get install i2c-tools)"
[[ -x $cli ]] || { echo "tuner_cli_sweep_unplug_in_guest: $cli is not an executable" >&2; exit 1; }
command -v gcc >/dev/null || { echo "tuner_cli_sweep_unplug_in_guest: 'gcc' is missing" >&2; exit 1; }

"$here/make-guest.sh" "$cache"
work=$(mktemp -d "${TMPDIR:-/tmp}/tuner_cli_sweep_unplug_in_guest.XXXXXX")
trap 'rm -rf "$work"' EXIT
gcc -O2 -Wall -Wextra -Werror -o "$work/cp2112_emulator" "$here/cp2112_emulator.c"
# Under TCG the boot takes about 5 s and the two sweeps about 20 s together.
"$here/run-in-guest.sh" --cache "$cache" --bin "$cli" --bin "$work/cp2112_emulator" \
    --script "$here/tuner_cli_sweep_unplug_in_guest.guest.sh" --timeout 240
