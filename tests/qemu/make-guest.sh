#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fills CACHE_DIR (default build/qemu-cache) with what the test guest boots: Debian's own kernel,
# the I2C and HID modules the tests load and a static busybox. The packages are only unpacked,
# never installed, so the host's kernel and tools stay as they are. A filled cache is left
# alone: remove the folder to pick up a newer kernel.
#
#   tests/qemu/make-guest.sh [CACHE_DIR]
set -euo pipefail

cache=${1:-$(dirname "$0")/../../build/qemu-cache}
modules=(i2c-dev i2c-stub uhid hid-cp2112)
PATH=$PATH:/usr/sbin:/sbin # depmod, for a user without sbin in PATH

die() { echo "make-guest: $*" >&2; exit 1; }
need() { command -v "$1" >/dev/null || die "'$1' is missing: apt-get install $2"; }

mkdir -p "$cache"
exec 9>"$cache/.lock"
flock 9 # tests started side by side share one cache

# The stamp's first line is the module list, so a longer list refills the cache.
if [[ -f $cache/stamp && $(head -n1 "$cache/stamp") == "${modules[*]}" ]]; then
    exit 0
fi
rm -f "$cache/stamp"

need apt-get apt
need dpkg-deb dpkg
need depmod kmod
need xz xz-utils

# The metapackage names the current kernel package, e.g. linux-image-6.1.0-58-amd64.
kernel_package() {
    apt-cache depends linux-image-amd64 2>/dev/null |
        awk '$1 == "Depends:" && $2 ~ /^linux-image-[0-9].*-amd64$/ { print $2; exit }'
}
kpkg=$(kernel_package)
# A machine whose package lists were cleaned knows no packages yet; as root, fetch the lists.
if [[ -z $kpkg && $(id -u) == 0 ]]; then
    apt-get update -qq >&2 || true
    kpkg=$(kernel_package)
fi
[[ -n $kpkg ]] || die "apt knows no linux-image-amd64: run apt-get update first"

work=$(mktemp -d "${TMPDIR:-/tmp}/make-guest.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "make-guest: fetching $kpkg and busybox-static into $cache" >&2
(cd "$work" && apt-get download "$kpkg" busybox-static >"$work/apt.log" 2>&1) ||
    { cat "$work/apt.log" >&2; die "apt-get download failed"; }
dpkg-deb -x "$work"/busybox-static_*.deb "$work/bb"
dpkg-deb -x "$work/$kpkg"_*.deb "$work/k"

kver=${kpkg#linux-image-}
moddir=$work/k/lib/modules/$kver
[[ -d $moddir ]] || die "$kpkg has no lib/modules/$kver"
# The package leaves modules.dep to its install script; make it here.
depmod -b "$work/k" "$kver"

# A module name's '-' and '_' are the same to the kernel.
module_path() {
    awk -F: -v want="${1//-/_}" '{
        n = $1; sub(/.*\//, "", n); sub(/\.ko(\.[a-z]+)?$/, "", n); gsub(/-/, "_", n)
        if (n == want) { print $1; exit }
    }' "$moddir/modules.dep"
}

declare -A seen=()
order=()
add_module() { # path as in modules.dep; dependencies first
    local path=$1 dep
    [[ -z ${seen[$path]:-} ]] || return 0
    seen[$path]=1
    for dep in $(awk -F: -v m="$path" '$1 == m { print $2; exit }' "$moddir/modules.dep"); do
        add_module "$dep"
    done
    order+=("$path")
}

for m in "${modules[@]}"; do
    path=$(module_path "$m")
    if [[ -z $path ]]; then
        grep -qF "/${m}.ko" "$moddir/modules.builtin" || die "$kpkg has no module $m"
        continue # built into this kernel
    fi
    add_module "$path"
done

# busybox's insmod takes plain .ko files only.
rm -rf "$cache/modules"
mkdir -p "$cache/modules"
for path in "${order[@]}"; do
    name=${path##*/}
    name=${name%%.ko*}.ko
    case $path in
    *.ko) cp "$moddir/$path" "$cache/modules/$name" ;;
    *.ko.xz) xz -dc "$moddir/$path" >"$cache/modules/$name" ;;
    *.ko.zst) need zstd zstd && zstd -dcq "$moddir/$path" >"$cache/modules/$name" ;;
    *.ko.gz) gzip -dc "$moddir/$path" >"$cache/modules/$name" ;;
    *) die "unknown module file $path" ;;
    esac
    echo "$name"
done >"$cache/modules/order"

# Booted as a bzImage, the guest spends half its boot under TCG unpacking itself. The ELF
# inside boots straight through qemu's PVH entry; keep the bzImage if it cannot be had.
vmlinuz=$work/k/boot/vmlinuz-$kver
offset=$(LC_ALL=C grep -abo $'\xfd7zXZ\x00' "$vmlinuz" | awk -F: 'NR == 1 { print $1 }')
rm -f "$cache/kernel"
if [[ -n $offset ]]; then
    tail -c +$((offset + 1)) "$vmlinuz" | xz -dc --single-stream >"$work/vmlinux" 2>/dev/null || true
    if cmp -s -n 4 "$work/vmlinux" <(printf '\177ELF'); then
        mv "$work/vmlinux" "$cache/kernel"
    fi
fi
[[ -f $cache/kernel ]] || cp "$vmlinuz" "$cache/kernel"

cp "$work/bb/bin/busybox" "$cache/busybox"
printf '%s\n' "${modules[*]}" "$kpkg" >"$cache/stamp"
echo "make-guest: ready: $kpkg, modules: ${order[*]:-none}" >&2
