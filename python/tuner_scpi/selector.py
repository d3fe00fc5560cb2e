# SPDX-License-Identifier: GPL-3.0-or-later
"""TunerSelector: the selector's commands as properties and methods."""
from collections import namedtuple

from tuner_scpi.base import Instrument, strict_discrete_set, strict_range

# One point of a sweep: kHz; locked True/False, None when the chip did not answer; time to
# lock in µs and the ADC value 0-7, None when there is none.
SweepPoint = namedtuple("SweepPoint", "frequency locked time_to_lock adc")


def _known(value):
    """-1, the server's "none", as None."""
    value = int(value)
    return None if value == -1 else value


class TunerSelector(Instrument):
    """The selector behind `tuner-cli serve`. `resource`: a VISA resource name
    ("TCPIP::host::5025::SOCKET") or an adapter; `timeout` in ms, long enough for the longest
    query sent (a sweep waits for the lock at each point)."""

    def __init__(self, resource, name="TDA6508 selector", timeout=20000, **kwargs):
        kwargs.setdefault("read_termination", "\n")
        kwargs.setdefault("write_termination", "\n")
        if isinstance(resource, str):
            kwargs.setdefault("visa_library", "@py")
        super().__init__(resource, name, includeSCPI=True, timeout=timeout, **kwargs)

    @property
    def frequency(self):
        """Receiver frequency in kHz that the frame last written gives (the divider's, so
        100025 reads 100000); None before anything was written since the start or *RST.
        Setting it tunes (0-999999 kHz)."""
        # FREQ? answers nothing when nothing was written (-221), *OPC? always: one field
        # or two tells which, without waiting for a timeout.
        fields = self.ask("FREQ?;*OPC?").strip().split(";")
        if len(fields) == 2:
            return int(fields[0])
        self.ask("SYST:ERR?")  # the -221 that said so
        return None

    @frequency.setter
    def frequency(self, khz):
        self.write("FREQ %d" % strict_range(khz, [0, 999999]))

    locked = Instrument.measurement(
        "STAT:LOCK?", """True when the chip's status byte says the loop is locked (a read).""",
        get_process=lambda v: bool(int(v)))

    adc = Instrument.measurement(
        "STAT:ADC?", """The chip's ADC, 0-7, from its status byte (a read); None when the chip
        does not answer.""", get_process=_known)

    status_byte = Instrument.measurement(
        "STAT?", """The chip's status byte (a read); 255 when the chip does not answer.""",
        get_process=int)

    address = Instrument.control(
        "ADDR?", "ADDR %d", """The chip's write address byte: 192, 194, 196 or 198.""",
        validator=strict_discrete_set, values=[192, 194, 196, 198], get_process=int)

    intermediate_frequency = Instrument.control(
        "REC:IF?", "REC:IF %d", """Intermediate frequency, kHz (0-99999).""",
        validator=strict_range, values=[0, 99999], get_process=int)

    band = Instrument.control(
        "REC:BAND?", "REC:BAND %s", """AUTO (chosen by the limits), LOW, MID or HIGH.""",
        validator=strict_discrete_set, values=["AUTO", "LOW", "MID", "HIGH"],
        get_process=lambda v: str(v).strip())

    lock_timeout = Instrument.control(
        "LOCK:TIME?", "LOCK:TIME %d", """How long a lock wait lasts, ms (0-60000).""",
        validator=strict_range, values=[0, 60000], get_process=int)

    lock_poll = Instrument.control(
        "LOCK:POLL?", "LOCK:POLL %d", """Between the status reads of a lock wait, ms.""",
        validator=strict_range, values=[0, 60000], get_process=int)

    lock_settle = Instrument.control(
        "LOCK:SETT?", "LOCK:SETT %d", """Before the first status read after a write, ms.""",
        validator=strict_range, values=[0, 60000], get_process=int)

    def wait_for_lock(self, timeout_ms=None):
        """Waits for the lock after the last write: (True, µs to lock) or (False, None)."""
        query = "LOCK:WAIT?" if timeout_ms is None else "LOCK:WAIT? %d" % timeout_ms
        locked, time_us = (int(v) for v in self.ask(query).strip().split(","))
        return bool(locked), _known(time_us)

    def sweep(self, start_khz, stop_khz, step_khz):
        """Tunes from start to stop by step (a multiple of 50 kHz) and waits for the lock at
        each: a SweepPoint a frequency."""
        fields = [int(v) for v in
                  self.ask("SWE? %d,%d,%d" % (start_khz, stop_khz, step_khz)).strip().split(",")]
        return [SweepPoint(f, None if lock == -1 else bool(lock), _known(t), _known(adc))
                for f, lock, t, adc in zip(*[iter(fields)] * 4)]

    def reset(self):
        """*RST: the panel's defaults; nothing is written to the chip."""
        self.write("*RST")

    def clear(self):
        """Device clear after a query that timed out: what has arrived is thrown away, and
        *CLS makes the server end the query and never send its answer."""
        self.adapter.connection.clear()
        self.write("*CLS")
