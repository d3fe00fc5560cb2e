#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# A private PostgreSQL cluster for the tests and benchmarks: never the machine's own server.
#   pg-cluster.sh init DIR   a cluster in DIR/data, its socket in DIR, on a free port of
#                            127.0.0.1, started; prints the port. Its superuser is "postgres":
#                            by the socket without a password, over TCP with the password in
#                            DIR/pgpass (a PGPASSFILE, mode 0600), as a station connects.
#   pg-cluster.sh start DIR  starts it again on the same port (after stop)
#   pg-cluster.sh stop DIR   stops it at once (pg_ctl -m immediate), as a server that goes away
# initdb refuses to run as root: as root the cluster belongs to the user postgres, and DIR's
# parents must let that user through.
set -eu

bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1)
cmd=$1
dir=$2

as_owner() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

start() {
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-p $(cat "$dir/port") -k $dir -c listen_addresses=127.0.0.1 -c fsync=off" \
        start >/dev/null
}

case $cmd in
init)
    mkdir -p "$dir"
    chmod 0755 "$dir"
    [ "$(id -u)" = 0 ] && chown postgres "$dir"
    password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
    printf '%s\n' "$password" >"$dir/password"
    [ "$(id -u)" = 0 ] && chown postgres "$dir/password"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
        --auth-local=trust --auth-host=scram-sha-256 --pwfile="$dir/password" \
        --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
    rm -f "$dir/password"
    # A port found free may be taken before the server binds it: try another.
    for try in 1 2 3 4 5; do
        port=$(free_port)
        echo "$port" >"$dir/port"
        if start 2>>"$dir/start.err"; then
            printf '127.0.0.1:%s:*:postgres:%s\n' "$port" "$password" >"$dir/pgpass"
            chmod 0600 "$dir/pgpass"
            echo "$port"
            exit 0
        fi
    done
    cat "$dir/server.log" "$dir/start.err" >&2
    exit 1
    ;;
start) start ;;
stop) as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null ;;
*)
    echo "usage: pg-cluster.sh init|start|stop DIR" >&2
    exit 2
    ;;
esac
