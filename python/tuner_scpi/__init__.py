# SPDX-License-Identifier: GPL-3.0-or-later
"""The TDA6508 selector served by `tuner-cli serve` as a bench instrument, for pymeasure.

    from tuner_scpi import TunerSelector
    tuner = TunerSelector("TCPIP::192.168.1.20::5025::SOCKET")
    tuner.frequency = 100000             # kHz
    print(tuner.wait_for_lock(200))      # (True, 11216)
    print(tuner.locked, tuner.adc)
    for point in tuner.sweep(30000, 33000, 1000):
        print(point.frequency, point.locked, point.time_to_lock, point.adc)

With pymeasure installed (Debian: python3-pymeasure) TunerSelector is a
pymeasure.instruments.Instrument and goes wherever one does (procedures, experiments); without
it, a small base of this package's own gives the same properties over PyVISA alone
(tuner_scpi.base). The commands are those of /usr/share/doc/tuner-panel/docs/scpi.md.
"""
from tuner_scpi.selector import SweepPoint, TunerSelector

__all__ = ["TunerSelector", "SweepPoint"]
