# SPDX-License-Identifier: GPL-3.0-or-later
"""tuner_scpi.TunerSelector against `tuner-cli --simulate serve` on a free loopback port, on
pymeasure's Instrument when it is installed and on the package's own base in any case.
    python3 test_tuner_scpi.py TUNER_CLI
Exit 77 (skipped) without Debian's python3-pyvisa and python3-pyvisa-py."""
import importlib
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))  # tuner_scpi
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "scpi"))  # the server for tests
from scpi_server import Server  # noqa: E402

try:
    import pyvisa  # noqa: F401
    import pyvisa_py  # noqa: F401
except ImportError as missing:
    print("SKIP: %s (Debian: python3-pyvisa python3-pyvisa-py)" % missing)
    sys.exit(77)

try:
    import pymeasure  # noqa: F401
    HAVE_PYMEASURE = True
except ImportError:
    HAVE_PYMEASURE = False

CLI = sys.argv[1] if len(sys.argv) > 1 else "tuner-cli"


def load_driver(with_pymeasure):
    """tuner_scpi imported afresh, with pymeasure hidden when asked."""
    for name in [m for m in sys.modules if m.startswith("tuner_scpi")]:
        del sys.modules[name]
    saved = sys.modules.get("pymeasure.instruments", "absent")
    if not with_pymeasure:
        sys.modules["pymeasure.instruments"] = None  # import raises ImportError
    try:
        return importlib.import_module("tuner_scpi")
    finally:
        if not with_pymeasure:
            if saved == "absent":
                del sys.modules["pymeasure.instruments"]
            else:
                sys.modules["pymeasure.instruments"] = saved


class DriverCases:
    """The same cases on either base; `driver` set by the subclass."""
    with_pymeasure = None

    @classmethod
    def setUpClass(cls):
        cls.driver = load_driver(cls.with_pymeasure)
        cls.server = Server(CLI)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        self.tuner = self.driver.TunerSelector(self.server.resource, timeout=20000)
        self.tuner.reset()

    def tearDown(self):
        self.tuner.adapter.connection.close()

    def test_base_is_the_one_expected(self):
        import tuner_scpi.base
        self.assertEqual(tuner_scpi.base.PYMEASURE, self.with_pymeasure)

    def test_frequency_lock_and_adc(self):
        self.assertIsNone(self.tuner.frequency)  # nothing written since *RST
        self.assertEqual(self.tuner.ask("SYST:ERR?").strip(), '0,"No error"')
        self.tuner.frequency = 100025
        self.assertEqual(self.tuner.wait_for_lock(200)[0], True)
        self.assertEqual(self.tuner.frequency, 100000)
        self.assertIs(self.tuner.locked, True)
        self.assertEqual(self.tuner.adc, 2)
        self.assertEqual(self.tuner.status_byte & 0x40, 0x40)

    def test_settings(self):
        rows = [("intermediate_frequency", 36150), ("band", "MID"), ("lock_timeout", 500),
                ("lock_poll", 1), ("lock_settle", 5), ("address", 196)]
        for name, value in rows:
            with self.subTest(name):
                setattr(self.tuner, name, value)
                self.assertEqual(getattr(self.tuner, name), value)

    def test_values_out_of_range_are_refused_before_sending(self):
        rows = [("frequency", 1000000), ("band", "UHF"), ("address", 195),
                ("intermediate_frequency", -1)]
        for name, value in rows:
            with self.subTest(name):
                with self.assertRaises(ValueError):
                    setattr(self.tuner, name, value)
        self.assertEqual(self.tuner.ask("SYST:ERR:COUN?").strip(), "0")

    def test_no_lock_in_the_wrong_band(self):
        self.tuner.band = "HIGH"
        self.tuner.frequency = 100000
        self.assertEqual(self.tuner.wait_for_lock(30), (False, None))
        self.assertIs(self.tuner.locked, False)

    def test_sweep(self):
        self.tuner.lock_poll = 1
        points = self.tuner.sweep(30000, 33000, 1000)
        self.assertEqual([p.frequency for p in points], [30000, 31000, 32000, 33000])
        self.assertEqual([p.locked for p in points], [False, False, True, True])
        self.assertEqual([p.time_to_lock is None for p in points], [True, True, False, False])
        self.assertEqual([p.adc for p in points], [2, 2, 2, 2])

    def test_clear_after_a_timed_out_query(self):
        self.tuner.band = "HIGH"
        self.tuner.frequency = 100000
        self.tuner.adapter.connection.timeout = 500
        with self.assertRaises(pyvisa.errors.VisaIOError):
            self.tuner.wait_for_lock(60000)
        self.tuner.clear()
        self.tuner.adapter.connection.timeout = 20000
        self.assertEqual(self.tuner.intermediate_frequency, 38000)


@unittest.skipUnless(HAVE_PYMEASURE, "pymeasure is not installed (Debian: python3-pymeasure)")
class OnPymeasure(DriverCases, unittest.TestCase):
    with_pymeasure = True


class OnItsOwnBase(DriverCases, unittest.TestCase):
    with_pymeasure = False


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
