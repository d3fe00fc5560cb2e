#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Units committed per second at a station, and rows uploaded per second to PostgreSQL, on a
# private cluster of this machine (tools/pg-cluster.sh): docs/line-database.md, "Measured".
#   bench/results_bench.sh [BUILD-DIR] [UNITS]
set -eu
build=${1:-build}
units=${2:-2000}
here=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$build" --target results_bench >/dev/null
work=$(mktemp -d)
chmod 0755 "$work"
trap '"$here/tools/pg-cluster.sh" stop "$work/pg" 2>/dev/null; rm -rf "$work"' EXIT
port=$("$here/tools/pg-cluster.sh" init "$work/pg")
"$build/bench/results_bench" station "$work/station.sqlite" "$units"
PGPASSFILE="$work/pg/pgpass" "$build/bench/results_bench" line \
    "postgresql://postgres@127.0.0.1:$port/postgres" "$work/station.sqlite"
