#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs in the test guest (see tuner_cli_in_guest.sh): the host's tuner-cli on i2c-stub, an
# SMBus-only adapter with a chip at 0x61 and nobody at 0x60. Prints what it sees; exits 1 if
# anything differs.
. /lib/guest_checks.sh
# The CSV record tuner-cli printed, without its time column (the first).
record() { sed -n 2p "$1" | cut -d, -f2-; }

bus=
for dev in /sys/class/i2c-dev/i2c-*; do
    [ "$(cat "$dev/name")" = "SMBus stub driver" ] && bus=${dev##*/i2c-}
done
if [ -z "$bus" ]; then
    echo "FAIL: no i2c-dev bus is named 'SMBus stub driver'"
    exit 1
fi
echo "stub on /dev/i2c-$bus"

# The guest has no locale: tuner-cli speaks English, the lower layers' texts too.
# The frame goes out as an I2C-block write: DB1 takes the command slot, so the stub keeps the
# other three bytes in the registers after it.
/bin/tuner-cli --i2c "$bus" write 0xC2 0x0A 0xC8 0x80 0x01 --format csv >/tmp/write.csv 2>/tmp/write.err
check "write: exit code" 0 $?
check "write: how it connected" \
    "tuner-cli: connection: I2C bus /dev/i2c-$bus (SMBus stub driver), SMBus commands" \
    "$(head -n 1 /tmp/write.err)"
check "write: record" "0xC2,0x0A,0xC8,0x80,0x01,,,1" "$(record /tmp/write.csv)"
dump=$(/usr/sbin/i2cdump -y -r 0x08-0x0f "$bus" 0x61 b)
check "write: registers 0x08-0x0f" "00 00 c8 80 01 00 00 00" \
    "$(echo "$dump" | awk '$1 == "00:" { print $2, $3, $4, $5, $6, $7, $8, $9 }')"

# The status byte is a receive byte: the stub answers it from its register pointer, which a
# send byte sets. C2: power-on flag, locked, ADC 2.
/usr/sbin/i2cset -y "$bus" 0x61 0x20 0xc2 b
/usr/sbin/i2cset -y "$bus" 0x61 0x20
/bin/tuner-cli --i2c "$bus" status --format csv >/tmp/status.csv 2>/tmp/status.err
check "status: exit code" 0 $?
check "status: record" "0x61,1,11000010,1,1,2" "$(record /tmp/status.csv)"
check "status: messages" 1 "$(wc -l </tmp/status.err)"

# Nobody at 0x60: the stub answers ENODEV where an adapter on a real bus says ENXIO. Still a
# missing acknowledge, not a lost bus: exit code 2.
/bin/tuner-cli --i2c "$bus" --address 0x60 status --format csv >/tmp/nobody.csv 2>/tmp/nobody.err
check "status at 0x60: exit code" 2 $?
check "status at 0x60: record" "0x60,0,,,," "$(record /tmp/nobody.csv)"
check "status at 0x60: no loss reported" 0 "$(grep -c 'lost' /tmp/nobody.err)"
sed 's/^/    /' /tmp/nobody.err

# detect reads every address in turn, the empty ones first.
/usr/sbin/i2cset -y "$bus" 0x61 0x20
# JSON Lines: the AS-pin column of CSV holds a quoted comma, which cut cannot read.
/bin/tuner-cli --i2c "$bus" detect --format jsonl >/tmp/detect.jsonl 2>/tmp/detect.err
check "detect: exit code" 0 $?
check "detect: only the chip at 0x61" \
    '{"address":"0x61","ab":"0xC2","as_pin":"(0,2 - 0,3)Vcc или не подключен","status":"11000010"}' \
    "$(cat /tmp/detect.jsonl)"

summary
