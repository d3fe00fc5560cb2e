#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tuner-cli on a kernel I2C adapter: boots Debian's kernel in qemu with i2c-stub at 0x61 and
# runs the built program there (tuner_cli_in_guest.guest.sh). Exit 0: passed; 77: skipped, no
# qemu or i2c-tools on this machine.
#
#   tests/qemu/tuner_cli_in_guest.sh TUNER_CLI [CACHE_DIR]      (default build/qemu-cache)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cli=${1:?usage: $0 TUNER_CLI [CACHE_DIR]}
cache=${2:-$here/../../build/qemu-cache}

skip() { echo "tuner_cli_in_guest: skipped: $*" >&2; exit 77; }
command -v qemu-system-x86_64 >/dev/null || skip "no qemu-system-x86_64 (apt-get install qemu-system-x86)"
[[ -x /usr/sbin/i2cset ]] || skip "no i2c-tools (apt-get install i2c-tools)"
[[ -x $cli ]] || { echo "tuner_cli_in_guest: $cli is not an executable" >&2; exit 1; }

"$here/make-guest.sh" "$cache"
# Under TCG the boot takes most of the time; the test itself well under a second.
"$here/run-in-guest.sh" --cache "$cache" --bin "$cli" \
    --script "$here/tuner_cli_in_guest.guest.sh" --timeout 240
