#!/usr/bin/env bash
# The running panel's CPU use while it only polls, set against the time its bus delays take.
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]     (defaults: build, 30)
# Starts tuner-panel --simulate on the offscreen platform, lets it settle, then reads the CPU
# time it ran over SECONDS (/proc/PID/schedstat, in nanoseconds; the tick-sampled figures in
# /proc/PID/stat are too coarse for a program that runs 1 ms in 100). Every tick is one status
# read: 50 bus delays, each a busy-wait whose CPU time bus_bench measures on this machine.
# Target: the panel's CPU time is at most 1.3 times those delays.
set -euo pipefail
build=${1:-build}
seconds=${2:-30}
panel=$build/app/tuner-panel
bench=$build/bench/bus_bench
for f in "$panel" "$bench"; do
    [ -x "$f" ] || { echo "missing $f: cmake --build $build --target tuner-panel bus_bench" >&2; exit 1; }
done

# The delay's CPU time now, on this machine and under its present load.
measure_delay() {
    "$bench" --benchmark_filter='^BM_BusDelay$' --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys; d=json.load(sys.stdin)
print(next(b["cpu_time"] for b in d["benchmarks"] if b.get("aggregate_name")=="median"))'
}

QT_QPA_PLATFORM=offscreen "$panel" --simulate 2>/dev/null &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
sleep 3
cpu_ns() { cut -d' ' -f1 "/proc/$pid/schedstat"; }
start=$(cpu_ns)
# Measured while the panel runs, at both ends of the period, so both see the same load.
first=$(measure_delay)
sleep "$seconds"
end=$(cpu_ns)
delay_us=$(python3 -c "print(($first + $(measure_delay)) / 2)")

python3 - "$start" "$end" "$seconds" "$delay_us" <<'PY'
import sys
start, end, seconds, delay_us = map(float, sys.argv[1:])
cpu = (end - start) / 1e9
ticks = seconds / 0.1
delays = ticks * 50 * delay_us / 1e6
print(f"BusDelay {delay_us:.1f} us; {ticks:.0f} ticks x 50 delays = {delays:.3f} s of delays")
print(f"panel CPU over {seconds:.0f} s: {cpu:.3f} s = {cpu / delays:.2f} x the delays (target <= 1.30)")
sys.exit(0 if cpu <= 1.3 * delays else 1)
PY
