#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# tuner-cli serve announced over mDNS/DNS-SD: in a network namespace of its own (a veth pair,
# so nothing reaches the machine's network) with a D-Bus system bus and an avahi-daemon of the
# test's own, since a fresh machine runs neither (no systemd there). avahi-browse must find
# `_scpi-raw._tcp` at the address and port served, with the identity in its TXT records;
# without avahi-daemon serve still serves and says it could not announce.
#   mdns_announce.sh TUNER_CLI
# Skipped (77), saying why, when the namespace or the daemons cannot be had: not root,
# unshare refused (a container without CAP_SYS_ADMIN), avahi-daemon or dbus-daemon missing.
set -euo pipefail
cli=$(realpath "$1")
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

if [[ ${TUNER_MDNS_INSIDE:-} != 1 ]]; then
    for tool in unshare ip dbus-daemon avahi-daemon avahi-browse; do
        command -v "$tool" >/dev/null ||
            skip "$tool is not installed (Debian: util-linux, iproute2, dbus-daemon, avahi-daemon, avahi-utils)"
    done
    [[ $(id -u) -eq 0 ]] || skip "a network namespace and a D-Bus system bus of its own need root"
    unshare --net --mount true 2>/dev/null || skip "unshare --net --mount is refused here"
    exec env TUNER_MDNS_INSIDE=1 unshare --net --mount --propagation private bash "$0" "$@"
fi

# Inside the namespace: a link with multicast and an address that is not loopback.
ip link set lo up
ip link add tp0 type veth peer name tp1 || skip "no veth links in this kernel"
ip link set tp0 up
ip link set tp1 up
ip addr add 10.77.0.1/24 dev tp0
# The daemons' sockets and pid files where they look for them, on folders of the test's own.
mkdir -p /run/dbus /run/avahi-daemon
mount -t tmpfs tmpfs /run/dbus
mount -t tmpfs tmpfs /run/avahi-daemon
work=$(mktemp -d)
dbus_pid=$(dbus-daemon --system --fork --nopidfile --print-pid) || skip "dbus-daemon --system did not start"
serve_pid=''
cleanup() {
    [[ -n $serve_pid ]] && kill "$serve_pid" 2>/dev/null && wait "$serve_pid" 2>/dev/null
    avahi-daemon --kill 2>/dev/null || true
    kill "$dbus_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
avahi-daemon --daemonize --no-chroot --no-drop-root --no-rlimits 2>"$work/avahi.log" ||
    skip "avahi-daemon did not start: $(cat "$work/avahi.log")"
for _ in $(seq 200); do
    avahi-daemon --check 2>/dev/null && break
    sleep 0.1
done
avahi-daemon --check 2>/dev/null || skip "avahi-daemon did not come up"

# serve on the veth address; its port from standard error (English: C locale).
start_serve() {
    : >"$work/serve.log" # emptied here, not by the child, or the last run's port is read
    LC_ALL=C.UTF-8 LANGUAGE= "$cli" --simulate serve --listen "$1" 2>>"$work/serve.log" &
    serve_pid=$!
    for _ in $(seq 200); do
        port=$(sed -n 's/.*listens on [0-9.]*:\([0-9]*\).*/\1/p' "$work/serve.log")
        [[ -n $port ]] && return 0
        sleep 0.1
    done
    fail "serve did not say where it listens: $(cat "$work/serve.log")"
}
# One query answered: serve is past its announcement and in its loop.
ask() {
    exec 3<>"/dev/tcp/$1/$port"
    printf '*IDN?\n' >&3
    read -r -t 20 idn <&3 || fail "no answer at $1:$port: $(cat "$work/serve.log")"
    exec 3<&-
    [[ $idn == tuner-panel,* ]] || fail "*IDN? answered «$idn»"
}
stop_serve() {
    kill "$serve_pid"
    wait "$serve_pid" || true
    serve_pid=''
}

start_serve 10.77.0.1:0
name="TDA6508\\032selector\\032on\\032$(hostname)"
found=''
for _ in $(seq 40); do
    found=$(avahi-browse --resolve --terminate --parsable --no-db-lookup _scpi-raw._tcp 2>/dev/null |
        grep -F "=;tp0;IPv4;$name;_scpi-raw._tcp;local;" || true)
    [[ -n $found ]] && break
    sleep 0.25
done
[[ -n $found ]] || fail "avahi-browse does not see the server: $(cat "$work/serve.log")"
echo "$found"
IFS=';' read -r _ _ _ _ _ _ _ address at_port txt <<<"$found"
[[ $address == 10.77.0.1 && $at_port == "$port" ]] ||
    fail "announced at $address:$at_port, served at 10.77.0.1:$port"
for record in '"txtvers=1"' '"Manufacturer=tuner-panel"' '"Model=TDA6508 selector"' \
    '"SerialNumber=0"' '"FirmwareVersion='; do
    [[ $txt == *"$record"* ]] || fail "TXT lacks $record: $txt"
done
# lxi-tools' discovery, as a bench user runs it.
if command -v lxi >/dev/null; then
    discovered=$(timeout 60 lxi discover --mdns 2>&1 || true)
    [[ $discovered == *"Found \"TDA6508 selector on $(hostname)\" on address 10.77.0.1"* &&
        $discovered == *"scpi-raw service on port $port"* ]] ||
        fail "lxi discover --mdns does not find the server: $discovered"
fi
grep -q 'the server is announced over mDNS as _scpi-raw._tcp' "$work/serve.log" ||
    fail "serve did not say it announced: $(cat "$work/serve.log")"
stop_serve

# Loopback is this computer's own: nothing announced there.
start_serve 127.0.0.1:0
ask 127.0.0.1
grep -q mDNS "$work/serve.log" && fail "announced on loopback: $(cat "$work/serve.log")"
stop_serve

# Without avahi-daemon: a warning, and the server serves all the same.
avahi-daemon --kill
for _ in $(seq 100); do
    avahi-daemon --check 2>/dev/null || break
    sleep 0.1
done
start_serve 10.77.0.1:0
ask 10.77.0.1
grep -q 'warning: the server could not be announced over mDNS (Daemon not running)' \
    "$work/serve.log" || fail "no warning without avahi-daemon: $(cat "$work/serve.log")"
stop_serve
echo "PASS"
