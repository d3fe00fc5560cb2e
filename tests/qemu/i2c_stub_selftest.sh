#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Self-test of the qemu harness: a guest script's output and exit status come back to the host,
# and in the guest i2c-tools and a program built here reach i2c-stub through i2c-dev the way
# the tuner's guest tests will. Exit 0: passed.
#
#   tests/qemu/i2c_stub_selftest.sh [CACHE_DIR]      (default build/qemu-cache)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${1:-$here/../../build/qemu-cache}

die() { echo "i2c_stub_selftest: $*" >&2; exit 1; }
command -v gcc >/dev/null || die "'gcc' is missing: apt-get install gcc"

"$here/make-guest.sh" "$cache"
work=$(mktemp -d "${TMPDIR:-/tmp}/i2c_stub_selftest.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A harness that lost the status or the output would let every guest test pass.
printf 'echo first\necho second >&2\nprintf unterminated\nexit 7\n' >"$work/status.sh"
status=0
"$here/run-in-guest.sh" --cache "$cache" --script "$work/status.sh" --timeout 100 \
    >"$work/status.out" || status=$?
[[ $status == 7 ]] || die "a guest script's 'exit 7' came back as $status"
[[ $(cat "$work/status.out") == $'first\nsecond\nunterminated' ]] ||
    die "a guest script's output came back as: $(cat "$work/status.out")"
echo "ok: guest output and exit status reach the host"

gcc -O2 -Wall -Wextra -Werror -o "$work/i2c_errno_probe" "$here/i2c_errno_probe.c"
"$here/run-in-guest.sh" --cache "$cache" --bin "$work/i2c_errno_probe" \
    --script "$here/i2c_stub_selftest.guest.sh" --timeout 100
