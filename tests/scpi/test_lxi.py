# SPDX-License-Identifier: GPL-3.0-or-later
"""tuner-cli serve as lxi-tools reach a raw-socket instrument: `lxi scpi --raw` with the
address and port given, no VXI-11 discovery (which this server does not answer).
    python3 test_lxi.py TUNER_CLI VERSION
Exit 77 (skipped) without lxi (Debian: lxi-tools)."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scpi_server import Server  # noqa: E402

if shutil.which("lxi") is None:
    print("SKIP: lxi is not installed (Debian: lxi-tools)")
    sys.exit(77)

CLI = sys.argv[1] if len(sys.argv) > 1 else "tuner-cli"
VERSION = sys.argv[2] if len(sys.argv) > 2 else "2.0.0.0"


class LxiRawSocket(unittest.TestCase):
    def setUp(self):
        self.server = Server(CLI)

    def tearDown(self):
        self.assertEqual(self.server.stop(), 0)

    def lxi(self, *args):
        """lxi scpi on the server's port, one connection a call; its standard output."""
        run = subprocess.run(["lxi", "scpi", "--address", "127.0.0.1", "--port",
                              str(self.server.port), "--raw", "--timeout", "10", *args],
                             stdin=subprocess.DEVNULL, capture_output=True, text=True,
                             timeout=60)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout

    def test_identity_tuning_and_errors(self):
        self.assertEqual(self.lxi("*IDN?").strip(), "tuner-panel,TDA6508 selector,0," + VERSION)
        # A command alone: lxi waits for no answer.
        self.assertEqual(self.lxi("FREQ 100000"), "")
        self.assertEqual(self.lxi("FREQ?;BYT?").strip(), "100000;194,10,200,128,1")
        self.lxi("FOO")
        self.assertEqual(self.lxi("SYST:ERR?").strip(), '-113,"Undefined header;FOO"')

    def test_block_in_hexadecimal(self):
        # Two points of four big-endian integers after the header "#232", then LF.
        words = self.lxi("--hex", "FORM INT;:SWE? 30000,31000,1000").split()
        self.assertEqual(words[:4], ["0x23", "0x32", "0x33", "0x32"])
        self.assertEqual(words[4:8], ["0x00", "0x00", "0x75", "0x30"])  # 30000
        self.assertEqual(len(words), 4 + 32 + 1)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
