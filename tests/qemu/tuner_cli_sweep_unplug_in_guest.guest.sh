#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs in the test guest (see tuner_cli_sweep_unplug_in_guest.sh): the host's tuner-cli sweeps
# over a CP2112 USB-I2C bridge that cp2112_emulator plugs in through uhid, with the tuner's
# chip at 0x61. The emulator is stopped (the adapter pulled out) while the sweep runs, then
# started again, or not. Prints what it sees; exits 1 if anything differs.
. /lib/guest_checks.sh
plug() {
    /bin/cp2112_emulator &
    emulator=$!
    wait_for '[ -n "$(cp2112_bus)" ]' 20 || { echo "FAIL: the emulated CP2112 did not appear"; exit 1; }
}
# Records written so far (CSV lines after the header; the run's "# key: value" lines aside).
records() {
    [ -f "$1" ] || { echo 0; return; }
    grep -v '^#' "$1" | sed 1d | grep -c .
}
# requested_khz, answered and locked of every record, one line.
columns() { grep -v '^#' "$1" | sed 1d | cut -d, -f2,12,13 | tr '\n' ' ' | sed 's/ $//'; }
# What a sweep of n points from 100000 kHz in 1000 kHz steps, all locked, should show.
expected() {
    i=0
    out=
    while [ "$i" -lt "$1" ]; do
        out="$out $((100000 + 1000 * i)),1,1"
        i=$((i + 1))
    done
    echo "${out# }"
}

# 40 points, each held at least 50 ms by --settle, so the unplug lands in the middle.
sweep() { # csv, err, reconnect wait
    /bin/tuner-cli --i2c "$(cp2112_bus)" sweep 100000 139000 1000 --settle 50 --format csv \
        --reconnect-wait "$3" >"$1" 2>"$2" &
    sweeper=$!
}

# 1. Pulled out after five points and plugged in again: the sweep goes on where it was.
plug
sweep /tmp/back.csv /tmp/back.err 60
wait_for '[ "$(records /tmp/back.csv)" -ge 5 ]' 20
kill -TERM "$emulator"
wait "$emulator"
check "back: the emulator let go" 0 $?
sleep 1
plug
wait "$sweeper"
check "back: exit code" 0 $?
check "back: every point once, each answered and locked, none made up" \
    "$(expected 40)" "$(columns /tmp/back.csv)"
check "back: the loss told once" 1 "$(grep -c 'lost (' /tmp/back.err)"
check "back: the wait said" 1 \
    "$(grep -c 'waits for the device to come back for up to 60 s' /tmp/back.err)"
check "back: measured again" 1 \
    "$(grep -c 'the device is back; the point at .* MHz is measured again' /tmp/back.err)"
check "back: summary" "Points: 40, locked: 40, not locked: 0." "$(grep '^Points' /tmp/back.err)"
sed 's/^/    /' /tmp/back.err

# 2. Pulled out and not plugged in again: exit 1 after the wait, what was measured intact.
sweep /tmp/gone.csv /tmp/gone.err 2
wait_for '[ "$(records /tmp/gone.csv)" -ge 5 ]' 20
kill -TERM "$emulator"
wait "$emulator"
wait "$sweeper"
check "gone: exit code" 1 $?
n=$(records /tmp/gone.csv)
check "gone: the points measured, each answered and locked" "$(expected "$n")" \
    "$(columns /tmp/gone.csv)"
check "gone: the file ends with a whole line" "" "$(tail -c 1 /tmp/gone.csv | tr -d '\n')"
check "gone: said" 1 \
    "$(grep -c 'the device did not come back within 2 s; the sweep is stopped' /tmp/gone.err)"
check "gone: summary counts them" 1 \
    "$(grep -c "^Points: $n, locked: $n, not locked: 0." /tmp/gone.err)"
check "gone: summary says where" 1 \
    "$(grep -c "^The connection to the device was lost at $((100 + n)).000 MHz" /tmp/gone.err)"
sed 's/^/    /' /tmp/gone.err

summary
