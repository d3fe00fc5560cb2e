#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Boots the cached Debian kernel in qemu with a busybox initramfs, loads i2c-dev, i2c-stub
# (a chip at 0x61), uhid and hid-cp2112 (for cp2112_emulator.c), runs a POSIX sh script there
# and exits with that script's status. The
# script's output (stdout and stderr) is printed on stdout; the harness's own messages on stderr.
#
#   tests/qemu/run-in-guest.sh --script FILE [--cache DIR] [--bin PATH]... [--timeout SECONDS]
#                              [--verbose]
#
# --cache    filled by make-guest.sh (default build/qemu-cache)
# --bin      a host executable, put into the guest's /bin with the shared libraries ldd names,
#            at their host paths; may be repeated
# --timeout  for the whole boot and run (default 90)
# --verbose  also print the guest's console (kernel messages) on stderr
#
# The guest has busybox's applets in /bin, except its i2c ones: the real i2c-tools are in
# /usr/sbin as on the host. A script may rmmod i2c_stub and insmod /modules/i2c-stub.ko again
# with other parameters. Exit 124: timeout; 125: the harness or the guest failed.
#
# The guest runs under qemu's own emulation (TCG): about ten seconds a test, and the same on every
# host. TUNER_QEMU_ACCEL=kvm uses KVM instead; a nested KVM host may hang in the firmware, so it is
# never chosen on a guess.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=$here/../../build/qemu-cache
bins=()
script=
timeout=90
verbose=false

die() { echo "run-in-guest: $*" >&2; exit 125; }
need() { command -v "$1" >/dev/null || die "'$1' is missing: apt-get install $2"; }

while (($#)); do
    case $1 in
    --cache) cache=$2; shift 2 ;;
    --bin) bins+=("$2"); shift 2 ;;
    --script) script=$2; shift 2 ;;
    --timeout) timeout=$2; shift 2 ;;
    --verbose) verbose=true; shift ;;
    *) die "unknown argument '$1' (see the top of $0)" ;;
    esac
done
[[ -n $script ]] || die "--script is required"
[[ -r $script ]] || die "cannot read the script $script"
[[ $timeout =~ ^[1-9][0-9]*$ ]] || die "--timeout takes whole seconds, not '$timeout'"

need qemu-system-x86_64 qemu-system-x86
need cpio cpio
need ldd libc-bin
i2ctools=(/usr/sbin/i2cdetect /usr/sbin/i2cdump /usr/sbin/i2cget /usr/sbin/i2cset /usr/sbin/i2ctransfer)
for t in "${i2ctools[@]}"; do
    [[ -x $t ]] || die "$t is missing: apt-get install i2c-tools"
done
[[ -f $cache/stamp && -f $cache/kernel ]] ||
    die "no guest kernel in $cache: run tests/qemu/make-guest.sh $cache"

work=$(mktemp -d "${TMPDIR:-/tmp}/run-in-guest.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
mkdir -p "$root"/{bin,dev,proc,sys,tmp,usr/sbin}

cp "$cache/busybox" "$root/bin/busybox"
ln -s busybox "$root/bin/sh" # the init makes the other applet links
cp -r "$cache/modules" "$root/modules"
cp "$here/guest-init.sh" "$root/init"
cp "$script" "$root/test.sh"
install -D -m 644 "$here/guest_checks.sh" "$root/lib/guest_checks.sh" # what the scripts share

# An executable and what the dynamic loader needs for it, each at its host path.
copy_program() { # host path, guest path
    local lib list
    rm -f "$root$2" # may be a link to busybox, which cp would overwrite
    install -D -m 755 "$1" "$root$2"
    # The guest unpacks its initramfs into its memory: the build's debug information (most of
    # a RelWithDebInfo program) stays on the host.
    strip --strip-debug "$root$2" 2>/dev/null || true
    list=$(ldd "$1" 2>&1) || return 0 # static: nothing more to copy
    if grep -q 'not found' <<<"$list"; then
        die "$1 needs libraries this host lacks:"$'\n'"$list"
    fi
    for lib in $(awk '$2 == "=>" && $3 ~ /^\// { print $3 } $1 ~ /^\// { print $1 }' <<<"$list"); do
        [[ -e $root$lib ]] || install -D -m 755 "$lib" "$root$lib"
    done
}
for t in "${i2ctools[@]}"; do
    copy_program "$t" "$t"
done
for b in "${bins[@]}"; do
    [[ -f $b && -x $b ]] || die "--bin $b is not an executable file"
    copy_program "$b" "/bin/${b##*/}"
done

(cd "$root" && find . | cpio -o -H newc -R 0:0 --quiet >"$work/initramfs.cpio")

accel=${TUNER_QEMU_ACCEL:-tcg}
status=0
# Memory for the initramfs twice (packed, then unpacked) and the programs' run: a sanitized
# tuner-cli with the libraries it links (libpq, Avahi...) is about 75 MB.
timeout "$timeout" qemu-system-x86_64 -accel "$accel" -nographic -nodefaults -no-reboot -m 768M \
    -kernel "$cache/kernel" -initrd "$work/initramfs.cpio" \
    -append 'console=ttyS0 quiet panic=-1' \
    -serial "file:$work/console.log" -serial "file:$work/output.log" \
    </dev/null >"$work/qemu.log" 2>&1 || status=$?

show_console() {
    if $verbose; then
        cat "$work/console.log" >&2
    else
        echo "run-in-guest: last lines of the guest's console:" >&2
        tail -n 20 "$work/console.log" >&2
    fi
}

sed 's/\r$//' "$work/output.log" >"$work/output"
last=$(tail -n 1 "$work/output")
if [[ $status == 124 ]]; then
    cat "$work/output"
    show_console
    echo "run-in-guest: timed out after $timeout s" >&2
    exit 124
fi
if [[ $status != 0 ]]; then
    cat "$work/output"
    cat "$work/qemu.log" >&2
    die "qemu failed (exit status $status)"
fi
$verbose && cat "$work/console.log" >&2
if [[ $last =~ ^(.*)GUEST-EXIT=([0-9]+)$ ]]; then
    head -n -1 "$work/output"
    [[ -z ${BASH_REMATCH[1]} ]] || printf '%s\n' "${BASH_REMATCH[1]}"
    exit "${BASH_REMATCH[2]}"
fi
cat "$work/output"
$verbose || show_console
die "the guest stopped without reporting the script's exit status"
