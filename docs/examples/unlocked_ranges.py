#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Sweeps the selector through `tuner-cli serve` and prints the frequency ranges where its
loop does not lock (or the chip does not answer). docs/scpi.md.

    tuner-cli --simulate serve &
    python3 unlocked_ranges.py [--resource TCPIP::127.0.0.1::5025::SOCKET]
                               [--from 30000] [--to 990000] [--step 1000]
"""
import argparse

import pyvisa

POINT = 4  # kHz, lock (1, 0, -1: no answer), time to lock in us, ADC


def ranges(points, step):
    """(first, last, state) for each run of points that did not lock."""
    runs = []
    for i in range(0, len(points), POINT):
        khz, lock = points[i], points[i + 1]
        if lock == 1:
            continue
        if runs and runs[-1][2] == lock and abs(khz - runs[-1][1]) == step:
            runs[-1] = (runs[-1][0], khz, lock)
        else:
            runs.append((khz, khz, lock))
    return runs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--resource", default="TCPIP::127.0.0.1::5025::SOCKET")
    parser.add_argument("--from", dest="start", type=int, default=30000, help="kHz")
    parser.add_argument("--to", dest="stop", type=int, default=990000, help="kHz")
    parser.add_argument("--step", type=int, default=1000, help="kHz, a multiple of 50")
    args = parser.parse_args()

    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource(args.resource)
    inst.read_termination = "\n"
    inst.write_termination = "\n"
    inst.timeout = 600000  # a long sweep answers at its end
    try:
        print(inst.query("*IDN?"))
        inst.write("*RST;*CLS;FORM INT")
        points = inst.query_binary_values(
            "SWE? %d,%d,%d" % (args.start, args.stop, args.step),
            datatype="i", is_big_endian=True)
        error = inst.query("SYST:ERR?")
        if not error.startswith("0,"):
            print("instrument error:", error)
        found = ranges(points, args.step)
        for first, last, state in found:
            what = "no answer" if state == -1 else "not locked"
            print("%d-%d kHz: %s" % (first, last, what))
        if not found:
            print("locked everywhere")
    finally:
        inst.close()
        rm.close()


if __name__ == "__main__":
    main()
