#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs in the test guest (see i2c_stub_selftest.sh). i2c-stub stands in for the tuner's PLL at
# 0x61 and nothing answers at 0x60. Prints what it sees; exits 1 if anything differs from what
# the tuner's guest tests will rely on.
. /lib/guest_checks.sh
fails() { # description, command...
    desc=$1
    shift
    if out=$("$@" 2>&1); then
        check "$desc" "a failure" "success: $out"
    else
        check "$desc" "a failure" "a failure"
        echo "    $out"
    fi
}

bus=
for dev in /sys/class/i2c-dev/i2c-*; do
    [ "$(cat "$dev/name")" = "SMBus stub driver" ] && bus=${dev##*/i2c-}
done
if [ -z "$bus" ]; then
    echo "FAIL: no i2c-dev bus is named 'SMBus stub driver':"
    grep . /sys/class/i2c-dev/*/name
    exit 1
fi
echo "stub on /dev/i2c-$bus"

scan=$(/usr/sbin/i2cdetect -y "$bus" 0x60 0x63)
echo "$scan"
check "i2cdetect 0x60-0x63" "60: -- 61 -- --" "$(echo "$scan" | sed -n 's/ *$//; /^60:/p')"

# The divider and control bytes go out as one I2C block: the first byte takes the command slot.
/usr/sbin/i2cset -y "$bus" 0x61 0x0a 0xc8 0x80 0x01 i
check "i2cset I2C block at 0x0a, status" 0 $?
check "register 0x0a" 0xc8 "$(/usr/sbin/i2cget -y "$bus" 0x61 0x0a)"
check "register 0x0b" 0x80 "$(/usr/sbin/i2cget -y "$bus" 0x61 0x0b)"
check "register 0x0c" 0x01 "$(/usr/sbin/i2cget -y "$bus" 0x61 0x0c)"
dump=$(/usr/sbin/i2cdump -y -r 0x08-0x0f "$bus" 0x61 b)
echo "$dump"
check "i2cdump 0x08-0x0f" "00 00 c8 80 01 00 00 00" \
    "$(echo "$dump" | awk '$1 == "00:" { print $2, $3, $4, $5, $6, $7, $8, $9 }')"

# The status byte is read without a register. The stub answers from its register pointer,
# which a send byte sets and each receive byte advances.
/usr/sbin/i2cset -y "$bus" 0x61 0x0b
check "receive byte after pointing at 0x0b" 0x80 "$(/usr/sbin/i2cget -y "$bus" 0x61)"
check "next receive byte" 0x01 "$(/usr/sbin/i2cget -y "$bus" 0x61)"

fails "receive byte at 0x60" /usr/sbin/i2cget -y "$bus" 0x60
fails "read byte data at 0x60" /usr/sbin/i2cget -y "$bus" 0x60 0x0a
fails "I2C block write at 0x60" /usr/sbin/i2cset -y "$bus" 0x60 0x0a 0xc8 0x80 0x01 i

# The stub answers an empty address with ENODEV. A real adapter whose address byte gets no ACK
# answers ENXIO by the kernel's convention, some drivers EREMOTEIO or EIO: the tuner's tools
# must take all of them for "no chip". The stub has no plain I2C transfers (I2C_RDWR, read(),
# write()): those fail with EOPNOTSUPP whatever the address, so under the stub only SMBus
# transfers reach the chip.
probe=$(/bin/i2c_errno_probe "/dev/i2c-$bus" 0x61 0x60)
echo "$probe"
seen() { echo "$probe" | sed -n "s/^$1: //p"; }
check "I2C_FUNCS" 0x0c7f0000 "$(seen funcs)"
check "receive byte at 0x61" "ok 0x00" "$(seen 'smbus-receive-byte 0x61')"
check "receive byte at 0x60" "ENODEV (No such device)" "$(seen 'smbus-receive-byte 0x60')"
check "quick write at 0x60" "ENODEV (No such device)" "$(seen 'smbus-quick-write 0x60')"
check "I2C block write at 0x60" "ENODEV (No such device)" "$(seen 'smbus-i2c-block-write 0x60')"
check "I2C_RDWR write at 0x61" "EOPNOTSUPP (Operation not supported)" "$(seen 'i2c-rdwr-write 0x61')"
check "I2C_RDWR read at 0x60" "EOPNOTSUPP (Operation not supported)" "$(seen 'i2c-rdwr-read 0x60')"
check "write() at 0x61" "EOPNOTSUPP (Operation not supported)" "$(seen 'write 0x61')"

summary
