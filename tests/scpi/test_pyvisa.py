# SPDX-License-Identifier: GPL-3.0-or-later
"""tuner-cli serve driven as a bench script drives an instrument: PyVISA with the pyvisa-py
backend over a raw socket on loopback, the simulated selector behind it.
    python3 test_pyvisa.py TUNER_CLI VERSION
Exit 77 (skipped) without Debian's python3-pyvisa and python3-pyvisa-py."""
import os
import select
import signal
import socket
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scpi_server import Server, open_instrument  # noqa: E402

try:
    import pyvisa
    import pyvisa_py  # noqa: F401  (the backend '@py' names)
except ImportError as missing:
    print("SKIP: %s (Debian: python3-pyvisa python3-pyvisa-py)" % missing)
    sys.exit(77)

CLI = sys.argv[1] if len(sys.argv) > 1 else "tuner-cli"
VERSION = sys.argv[2] if len(sys.argv) > 2 else "2.0.0.0"


class ServedSelector(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(CLI)
        cls.rm = pyvisa.ResourceManager("@py")

    @classmethod
    def tearDownClass(cls):
        cls.rm.close()
        cls.code = cls.server.stop()

    def setUp(self):
        self.inst = open_instrument(self.rm, self.server.resource)
        self.inst.write("*RST;*CLS")

    def tearDown(self):
        self.inst.close()

    def test_identity(self):
        self.assertEqual(self.inst.query("*IDN?"), "tuner-panel,TDA6508 selector,0," + VERSION)
        self.assertEqual(self.inst.query("SYST:CONN?"), '"simulate","",1')
        self.assertEqual(self.inst.query("*TST?"), "0")

    def test_tune_and_lock(self):
        self.inst.write("FREQ 100000")
        locked, time_us = self.inst.query_ascii_values("LOCK:WAIT? 200", converter="d")
        self.assertEqual(locked, 1)
        self.assertGreater(time_us, 0)
        self.assertEqual(self.inst.query("FREQuency?;STATus:LOCK?"), "100000;1")
        self.assertEqual(self.inst.query_ascii_values("BYT?", converter="d"),
                         [194, 10, 200, 128, 1])
        # The frequency the divider gives, not the one asked.
        self.inst.write("freq 100025")
        self.assertEqual(self.inst.query("FREQ?"), "100000")
        # Forced into the wrong band: the loop does not lock.
        self.inst.write("REC:BAND HIGH;:FREQ 100000")
        self.assertEqual(self.inst.query("LOCK:WAIT? 30"), "0,-1")

    def test_sweep_as_text_and_as_block(self):
        self.inst.write("LOCK:SETT 0;POLL 1")
        text = self.inst.query_ascii_values("SWE? 30000,33000,1000", converter="d")
        self.assertEqual(len(text), 16)
        self.assertEqual(text[0::4], [30000, 31000, 32000, 33000])
        self.assertEqual(text[1::4], [0, 0, 1, 1])
        self.assertEqual(text[3::4], [2, 2, 2, 2])
        self.inst.write("FORM INT")
        block = self.inst.query_binary_values("SWE? 30000,33000,1000", datatype="i",
                                              is_big_endian=True)
        self.assertEqual(block[0::4], [30000, 31000, 32000, 33000])
        self.assertEqual(block[1::4], [0, 0, 1, 1])
        self.assertEqual(self.inst.query("SYST:ERR?"), '0,"No error"')

    def test_error_queue(self):
        self.inst.write("FOO")
        self.inst.write("FREQ 1000000")
        self.inst.write("FREQ ABC")
        self.assertEqual(self.inst.query("SYST:ERR:COUN?"), "3")
        self.assertEqual(self.inst.query("*STB?"), "4")
        self.assertEqual(self.inst.query("*ESR?"), "48")
        self.assertEqual(self.inst.query("SYST:ERR?"), '-113,"Undefined header;FOO"')
        self.assertEqual(self.inst.query("SYST:ERR:NEXT?"), '-222,"Data out of range;1000000"')
        self.assertEqual(self.inst.query("syst:err?"), '-104,"Data type error;number expected"')
        self.assertEqual(self.inst.query("SYST:ERR?"), '0,"No error"')

    def test_units_and_limits(self):
        self.inst.write("FREQ 100 MHz")
        self.assertEqual(self.inst.query("FREQ?"), "100000")
        self.inst.write("REC:IF 36.15 MHZ;:FREQ 0.1 GHZ;:LOCK:SETT 500 us;TIME 1.5 S")
        self.assertEqual(self.inst.query("FREQ?;:REC:IF?;:LOCK:SETT?;TIME?"),
                         "100000;36150;0.5;1500")
        self.assertEqual(self.inst.query("FREQ? MAX;FREQ? MIN;:REC:IF? DEF;:CONT:STEP? MIN"),
                         "999999;0;38000;31.25")
        self.inst.write("REC:IF MAX;:LOCK:TIME DEF")
        self.assertEqual(self.inst.query("REC:IF?;:LOCK:TIME?"), "99999;200")
        # A bare number is in the default unit (kHz): 100E6 kHz is out of range.
        self.inst.write("FREQ 100E6")
        self.inst.write("DIV 2000 HZ")
        self.assertEqual(self.inst.query("SYST:ERR?;ERR?;ERR?"),
                         '-222,"Data out of range;100E6";-131,"Invalid suffix;HZ";0,"No error"')

    def test_status_subsystem(self):
        self.assertEqual(self.inst.query("SYST:VERS?"), "1999.0")
        self.inst.write("STAT:PRES;:STAT:OPER:ENAB 8;:STAT:QUES:ENAB 4096")
        self.assertEqual(self.inst.query("STAT:OPER?;*STB?"), "0;0")
        # 30 MHz is a 68 MHz oscillator, below the LOW band's: it never locks.
        self.inst.query("SWE? 30000,30050,50")
        # The sweep is over: its bit is no longer in the condition but latched in the event,
        # and summarised in the status byte; the unlocked points are questionable.
        self.assertEqual(self.inst.query("STAT:OPER:COND?;:STAT:QUES:COND?"), "0;512")
        self.assertEqual(self.inst.query("*STB?"), "128")
        self.assertEqual(self.inst.query("STAT:OPER?"), "264")  # and its points waited
        self.inst.write("*CLS")
        self.assertEqual(self.inst.query("*STB?;:STAT:OPER?;:STAT:OPER:ENAB?"), "0;0;8")
        # The chip's status byte under its own name, and the old one.
        self.assertEqual(self.inst.query("CHIP:STAT:ADC?;:STAT:ADC?"), "2;2")
        self.inst.write("STAT:PRES")
        self.assertEqual(self.inst.query("STAT:OPER:ENAB?;PTR?;NTR?"), "0;32767;0")

    def test_reset(self):
        self.inst.write("REC:IF 36150;BAND MID;:CONT:CPUM 100;:ADDR 96;FORM INT")
        self.inst.write("*RST")
        self.assertEqual(self.inst.query("REC:IF?;BAND?;:CONT:CPUM?;:ADDR?;FORM?"),
                         "38000;AUTO;20;194;ASC")
        self.inst.write("FREQ?")
        self.assertEqual(self.inst.query("SYST:ERR?"),
                         '-221,"Settings conflict;nothing written since reset"')

    def test_untrusted_bytes_leave_the_connection_working(self):
        self.inst.write_raw(b"*IDN?\x01\x02\xff\n")
        self.inst.write_raw(b"A" * 5000 + b"\n")
        self.inst.write_raw(b"\n")
        self.assertEqual(self.inst.query("SYST:ERR?;ERR?;ERR?"),
                         '-102,"Syntax error;invalid character";'
                         '-223,"Too much data;line longer than 4096 bytes";0,"No error"')
        self.assertTrue(self.inst.query("*IDN?").startswith("tuner-panel,"))

    def test_client_gone_in_the_middle_of_a_sweep(self):
        self.inst.close()
        # 19,200 points of at least 10 ms each: minutes, unless the sweep stops. Gone well
        # after it sent (a FIN just after the line would be a half-close, to be answered).
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as s:
            s.sendall(b"SWE? 30000,990000,50\n")
            select.select([s], [], [], 2)
        self.assertIsNotNone(self.server.wait_for_line(r"отключен"))
        self.inst = open_instrument(self.rm, self.server.resource, timeout_ms=10000)
        self.assertTrue(self.inst.query("*IDN?").startswith("tuner-panel,"))
        self.assertLess(int(self.inst.query("FREQ?")), 500000)

    def test_one_client_at_a_time(self):
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=10) as refused:
            refused.sendall(b"*OPC?\n")
            # Told at once why it is not served, rather than left waiting.
            self.assertRegex(refused.recv(200).decode(), r"^busy: ")
            self.assertEqual(refused.recv(100), b"")
        self.assertEqual(self.inst.query("*OPC?"), "1")


class Stopping(unittest.TestCase):
    def test_sigterm_with_a_client_connected(self):
        server = Server(CLI)
        rm = pyvisa.ResourceManager("@py")
        inst = open_instrument(rm, server.resource)
        self.assertEqual(inst.query("*OPC?"), "1")
        self.assertEqual(server.stop(signal.SIGTERM), 0)
        self.assertIn("tuner-cli: сервер SCPI остановлен", server.log)
        rm.close()

    def test_sigint_while_idle(self):
        server = Server(CLI)
        self.assertEqual(server.stop(signal.SIGINT), 0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
