#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tuner-scpi.service as `systemd-analyze security` rates it, from the unit file alone (--offline,
# no running systemd needed: systemd 252 has it): the overall exposure must stay under 4, and
# the settings that keep it there must not go (a device ACL of the selector's devices only).
#   systemd_unit_security.sh UNIT_FILE
set -euo pipefail
unit=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v systemd-analyze >/dev/null || { echo "SKIP: systemd-analyze is not installed"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The file's own name is what systemd rates it under.
cp "$unit" "$work/tuner-scpi.service"
out=$(cd "$work" && systemd-analyze security --offline=true --no-pager tuner-scpi.service 2>&1) ||
    { echo "$out"; fail "systemd-analyze security did not rate the unit"; }
echo "$out" | tail -n 15
level=$(echo "$out" | sed -n 's/.*Overall exposure level for tuner-scpi\.service: \([0-9.]*\).*/\1/p')
[ -n "$level" ] || fail "no overall exposure level in the output"
awk -v l="$level" 'BEGIN { exit !(l < 4.0) }' || fail "exposure $level, not under 4"
echo "$out" | grep -q 'DeviceAllow=.*char-ppdev:rw char-i2c:rw' ||
    fail "the device ACL is not the selector's devices"
# The parallel ports are found in /proc/sys/dev/parport, which ProcSubset=pid would hide.
grep -q '^ProcSubset=pid' "$unit" && fail "ProcSubset=pid hides /proc/sys/dev/parport"
echo "exposure $level"
