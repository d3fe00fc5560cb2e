#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the panel and starts it on the simulated selector (no hardware needed).
# Extra arguments go to the program, e.g. ./run-panel.sh --trace bus.vcd
set -euo pipefail
cd "$(dirname "$0")"
tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target tuner-panel
exec build/app/tuner-panel --simulate "$@"
