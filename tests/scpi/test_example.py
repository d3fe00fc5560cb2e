# SPDX-License-Identifier: GPL-3.0-or-later
"""docs/examples/unlocked_ranges.py against the served simulated selector, whose bands lock
from 70 to 1000 MHz of oscillator (docs/simulated-selector.md): with the 38 MHz IF, reception
below 32 MHz and above 962 MHz does not lock.
    python3 test_example.py TUNER_CLI EXAMPLE VERSION
Exit 77 (skipped) without Debian's python3-pyvisa and python3-pyvisa-py."""
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scpi_server import Server  # noqa: E402

try:
    import pyvisa  # noqa: F401
    import pyvisa_py  # noqa: F401
except ImportError as missing:
    print("SKIP: %s (Debian: python3-pyvisa python3-pyvisa-py)" % missing)
    sys.exit(77)

cli, example, version = sys.argv[1], sys.argv[2], sys.argv[3]
server = Server(cli)
try:
    run = subprocess.run([sys.executable, example, "--resource", server.resource,
                          "--from", "30000", "--to", "990000", "--step", "10000"],
                         capture_output=True, text=True, timeout=300)
finally:
    code = server.stop()
expected = ("tuner-panel,TDA6508 selector,0,%s\n" % version +
            "30000-30000 kHz: not locked\n"
            "970000-990000 kHz: not locked\n")
if run.returncode != 0 or run.stdout != expected or code != 0:
    print("example exit %d, server exit %s\n--- printed:\n%s--- expected:\n%s--- stderr:\n%s"
          % (run.returncode, code, run.stdout, expected, run.stderr))
    sys.exit(1)
print(run.stdout, end="")
