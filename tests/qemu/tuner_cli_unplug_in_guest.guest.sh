#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs in the test guest (see tuner_cli_unplug_in_guest.sh): the host's tuner-cli on a CP2112
# USB-I2C bridge that cp2112_emulator plugs in through uhid, with the tuner's chip at 0x61 and
# nobody at 0x60. The emulator is stopped (the adapter pulled out) and started again while
# tuner-cli watches the status. Prints what it sees; exits 1 if anything differs.
. /lib/guest_checks.sh
# The CSV records tuner-cli printed, without their time column (the first).
records() { sed 1d "$1" | cut -d, -f2-; }

/bin/cp2112_emulator &
emulator=$!
if ! wait_for '[ -n "$(cp2112_bus)" ]'; then
    echo "FAIL: the emulated CP2112 never appeared as an i2c-dev bus:"
    grep . /sys/class/i2c-dev/*/name
    exit 1
fi
bus=$(cp2112_bus)
echo "CP2112 on /dev/i2c-$bus ($(cat /sys/class/i2c-dev/i2c-$bus/name))"

# A fresh chip: power-on flag set, not locked (no frame yet), ADC 2.
/bin/tuner-cli --i2c "$bus" status --format csv >/tmp/status.csv 2>/tmp/status.err
check "status: exit code" 0 $?
check "status: how it connected" \
    "tuner-cli: connection: I2C bus /dev/i2c-$bus (CP2112 SMBus Bridge on hidraw0), I2C transfers" \
    "$(head -n 1 /tmp/status.err)"
check "status: record" "0x61,1,10000010,1,0,2" "$(records /tmp/status.csv)"

# The bridge as list shows it, found through the table of connection kinds.
check "list: the bridge" "i2c,/dev/i2c-$bus,$bus,,CP2112 SMBus Bridge on hidraw0,i2c" \
    "$(/bin/tuner-cli list --format csv 2>/dev/null | grep CP2112)"

# Nobody at 0x60: the bridge reports the address not acknowledged, the driver ETIMEDOUT.
/bin/tuner-cli --i2c "$bus" --address 0x60 status --format csv >/tmp/nobody.csv 2>/tmp/nobody.err
check "status at 0x60: exit code" 2 $?
check "status at 0x60: record" "0x60,0,,,," "$(records /tmp/nobody.csv)"
check "status at 0x60: no loss reported" 0 "$(grep -c 'lost' /tmp/nobody.err)"

/bin/tuner-cli --i2c "$bus" write 0xC2 0x0A 0xC8 0x80 0x01 >/dev/null 2>/tmp/write.err
check "write: exit code" 0 $?

/bin/tuner-cli --i2c "$bus" status --watch --format csv >/tmp/watch.csv 2>/tmp/watch.err &
watcher=$!
wait_for '[ "$(records /tmp/watch.csv)" = "0x61,1,01000010,0,1,2" ]'
check "watch: locked after the write" "0x61,1,01000010,0,1,2" "$(records /tmp/watch.csv)"

# Pulled out. The emulator's exit waits until tuner-cli has let go of the bus.
kill -TERM "$emulator"
wait "$emulator"
check "unplug: the emulator's exit code" 0 $?
check "unplug: the bus is gone" "" "$(cp2112_bus)"

# Plugged in again on another number: the old one goes to i2c-stub, which leaves its own first.
rmmod i2c_stub
/bin/cp2112_emulator &
emulator=$!
wait_for '[ -n "$(cp2112_bus)" ]'
insmod /modules/i2c-stub.ko chip_addr=0x61
again=$(cp2112_bus)
echo "CP2112 back on /dev/i2c-$again; /dev/i2c-$bus is now $(cat /sys/class/i2c-dev/i2c-$bus/name)"
check "replug: another bus number" "yes" "$([ -n "$again" ] && [ "$again" != "$bus" ] && echo yes)"

# A new chip: the power-on flag once, then not locked.
wait_for '[ "$(records /tmp/watch.csv | tail -n 1)" = "0x61,1,00000010,0,0,2" ]'
kill -INT "$watcher"
wait "$watcher"
check "watch: exit code after SIGINT" 0 $?
check "watch: records across the unplug" \
    "0x61,1,01000010,0,1,2 0x61,0,,,, 0x61,1,10000010,1,0,2 0x61,1,00000010,0,0,2" \
    "$(records /tmp/watch.csv | tr '\n' ' ' | sed 's/ $//')"
check "watch: the loss told once" 1 "$(grep -c 'lost' /tmp/watch.err)"
check "watch: nothing else said" 2 "$(wc -l </tmp/watch.err)"
sed 's/^/    /' /tmp/watch.err

kill -TERM "$emulator"
wait "$emulator"
summary
