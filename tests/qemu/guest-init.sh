#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# PID 1 of the test guest (busybox sh). Loads the I2C and HID modules, runs /test.sh with its
# output on the second serial port and ends that output with GUEST-EXIT=<status>, then powers off.
# Messages of its own go to the console (first serial port), which the host shows on failure.
export PATH=/bin:/usr/sbin:/usr/bin HOME=/tmp

# Links for all applets but busybox's own i2c tools, which would shadow the real ones. Programs
# the host put into /bin stay: busybox leaves existing names alone.
/bin/busybox --install -s /bin
for tool in i2cdetect i2cdump i2cget i2cset i2ctransfer; do
    [ -L /bin/$tool ] && rm /bin/$tool
done

abort() {
    echo "guest-init: $*"
    poweroff -f
}

mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
mount -t tmpfs tmp /tmp

# The tuner's PLL answers at 0xC2 with its address pin open: 7-bit 0x61.
while read -r module; do
    case $module in
    i2c-stub.ko) params=chip_addr=0x61 ;;
    *) params= ;;
    esac
    insmod "/modules/$module" $params || abort "insmod $module $params failed"
done </modules/order
# i2c-dev is there; a bus need not be: a test may plug its adapter in later (cp2112_emulator).
[ -d /sys/class/i2c-dev ] || abort "no /sys/class/i2c-dev after loading the modules"

# Closing the port waits until its last byte is sent, so nothing is cut off by the power-off.
cd /tmp || abort "no /tmp"
sh /test.sh </dev/null >/dev/ttyS1 2>&1
echo "GUEST-EXIT=$?" >/dev/ttyS1
poweroff -f
