#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the panel and runs every test: once with g++, then the window and process tests again
# with every core kept busy, then once with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (which also runs the parser's fuzz target).
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

# The tests labelled "load" (tests/CMakeLists.txt: the window and process tests) once more under
# a processor hog, two busy loops a core, as on a shared build machine: a test that counts on
# how much fits in a wall-clock interval, or reads only the first line a program writes, fails
# here. The loops are ended however the script ends.
hogs=()
stop_hogs() {
    for pid in "${hogs[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    hogs=()
}
trap stop_hogs EXIT
trap 'stop_hogs; exit 130' INT TERM
for _ in $(seq $((2 * jobs))); do
    sh -c 'while :; do :; done' &
    hogs+=($!)
done
(cd build && ctest --output-on-failure -L load -j "$jobs")
stop_hogs

CC=clang CXX=clang++ cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DTUNER_SANITIZE=ON -DTUNER_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
(cd build-sanitize && ctest --output-on-failure -j "$jobs")
