# SPDX-License-Identifier: GPL-3.0-or-later
# What every guest test script shares; run-in-guest.sh puts it at /lib/guest_checks.sh and a
# script sources it first. POSIX sh (busybox).
passed=0
failed=0
check() { # description, expected, seen
    if [ "$2" = "$3" ]; then
        echo "ok: $1: $3"
        passed=$((passed + 1))
    else
        echo "FAIL: $1: expected '$2', saw '$3'"
        failed=$((failed + 1))
    fi
}
# Waits for a shell condition, checked every 0.1 s, up to $2 seconds (10 when not given).
wait_for() {
    tries=0
    until eval "$1"; do
        tries=$((tries + 1))
        [ "$tries" -lt $((${2:-10} * 10)) ] || return 1
        sleep 0.1
    done
}
# The bus of the emulated CP2112 (cp2112_emulator.c), as i2c-dev numbers it now; empty while
# there is none.
cp2112_bus() {
    for dev in /sys/class/i2c-dev/i2c-*; do
        case $(cat "$dev/name" 2>/dev/null) in
        "CP2112 SMBus Bridge on hidraw"*) echo "${dev##*/i2c-}" ;;
        esac
    done
}
# The last line of every script: the count, and its exit status.
summary() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
