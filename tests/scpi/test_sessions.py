# SPDX-License-Identifier: GPL-3.0-or-later
"""tuner-cli serve on a shared bench: clients that go in the middle of a query, clients that
half-close their side after sending, a second client while one is served, the device clear
after a timed-out query, the idle timeout and keepalive.
    python3 test_sessions.py TUNER_CLI
Exit 77 (skipped) without Debian's python3-pyvisa and python3-pyvisa-py."""
import os
import re
import select
import shutil
import socket
import subprocess
import sys
import time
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
# Far longer than any bound these tests wait for, so that a query that runs to its end is
# told from one that stopped.
LONG_WAIT = b"LOCK:WAIT? 60000"
# Forced into the wrong band: the simulated loop does not lock, so a lock wait lasts.
NO_LOCK = "*RST;*CLS;:REC:BAND HIGH;:FREQ 100000"


def read_to_end(sock, timeout_s=30):
    """Everything the server sends up to its close; None when it has not closed in time."""
    data = b""
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if not select.select([sock], [], [], deadline - time.monotonic())[0]:
            break
        chunk = sock.recv(65536)
        if not chunk:
            return data
        data += chunk
    return None


def local_port(resource_manager, inst):
    """The port of the instrument's socket on this side: the server's log names it."""
    return resource_manager.visalib.sessions[inst.session].interface.getsockname()[1]


def send_then_half_close(port, data):
    """Sends data and the end of sending in one segment, as `nc -N` does at its fastest: the
    server sees both before it runs the first line."""
    sock = socket.create_connection(("127.0.0.1", port), timeout=30)
    sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_CORK, 1)
    sock.sendall(data)
    sock.shutdown(socket.SHUT_WR)
    return sock


class SharedBench(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server(CLI)
        cls.rm = pyvisa.ResourceManager("@py")

    @classmethod
    def tearDownClass(cls):
        cls.rm.close()
        cls.server.stop()

    def served(self):
        """A client that gets answers: the one before has gone."""
        inst = open_instrument(self.rm, self.server.resource, timeout_ms=20000)
        self.assertTrue(inst.query("*IDN?").startswith("tuner-panel,"))
        return inst

    def test_lock_wait_without_pause_ends_when_its_client_goes(self):
        inst = open_instrument(self.rm, self.server.resource, timeout_ms=2000)
        port = local_port(self.rm, inst)
        inst.write(NO_LOCK + ";:LOCK:POLL 0")
        with self.assertRaises(pyvisa.errors.VisaIOError):
            inst.query(LONG_WAIT.decode())
        inst.close()
        # Without noticing, the server reads the bus for a minute and nobody else is served.
        self.assertIsNotNone(
            self.server.wait_for_line(r"клиент 127\.0\.0\.1:%d отключен" % port, timeout_s=20))
        self.served().close()

    def test_half_closed_client_gets_its_answers(self):
        rows = [
            ("sweep", b"LOCK:SETT 0;POLL 1\nSWE? 30000,33000,1000\n",
             r"30000,0,-1,2,31000,0,-1,2,32000,1,\d+,2,33000,1,\d+,2\n"),
            ("lock wait with a pause", b"FREQ 100000;LOCK:SETT 5;POLL 1\nLOCK:WAIT? 200\n",
             r"1,\d+\n"),
            ("lock wait back to back", b"FREQ 100000;LOCK:SETT 0;POLL 0;:LOCK:WAIT? 200\n",
             r"1,\d+\n"),
            ("several queries", b"*OPC?\nREC:IF?\n*IDN?\n",
             r"1\n38000\ntuner-panel,TDA6508 selector,0,[0-9.]+\n"),
            ("last line without its LF", b"*OPC?\nREC:IF?", r"1\n38000\n"),
        ]
        for name, sent, answer in rows:
            with self.subTest(name):
                with send_then_half_close(self.server.port, b"*RST\n" + sent) as sock:
                    got = read_to_end(sock)
                self.assertIsNotNone(got, "the server did not close")
                self.assertRegex(got.decode(), "^" + answer + "$")

    @unittest.skipUnless(shutil.which("nc"), "netcat-openbsd is not installed")
    def test_nc_sends_shuts_its_side_and_reads(self):
        for option in (["-N"], ["-q", "5"]):
            with self.subTest(option[0]):
                out = subprocess.run(
                    ["nc", *option, "127.0.0.1", str(self.server.port)],
                    input=b"*RST;LOCK:SETT 5;POLL 1\nSWE? 30000,31000,1000\n",
                    capture_output=True, timeout=60)
                self.assertEqual(out.stdout, b"30000,0,-1,2,31000,0,-1,2\n")

    def test_second_client_is_refused_at_once_with_the_reason(self):
        first = open_instrument(self.rm, self.server.resource, timeout_ms=20000)
        self.assertEqual(first.query("*OPC?"), "1")
        first.write(NO_LOCK)
        first.write(LONG_WAIT.decode())  # the first client's query under way
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=30) as second:
            second.sendall(b"*IDN?\n")
            said = read_to_end(second)
        self.assertIsNotNone(said)
        self.assertRegex(said.decode(),
                         r"^busy: the selector is in use by 127\.0\.0\.1:\d+; "
                         r"one client at a time\n$")
        self.assertIsNotNone(self.server.wait_for_line(r"клиент 127\.0\.0\.1:\d+ отклонён: "
                                                       r"обслуживается 127\.0\.0\.1:\d+"))
        # A PyVISA script reads the reason as its first answer, then the connection's end.
        second = open_instrument(self.rm, self.server.resource, timeout_ms=20000)
        self.assertRegex(second.query("*IDN?"), r"^busy: the selector is in use by ")
        second.timeout = 2000  # pyvisa-py waits out its timeout on a closed socket
        with self.assertRaises(pyvisa.errors.VisaIOError):
            second.query("*IDN?")
        second.close()
        # The device clear ends the query; the first client goes on.
        first.write("*CLS")
        self.assertEqual(first.query("*OPC?"), "1")
        first.close()
        self.served().close()

    def test_device_clear_throws_the_late_answer_away(self):
        inst = open_instrument(self.rm, self.server.resource, timeout_ms=500)
        port = local_port(self.rm, inst)
        inst.write(NO_LOCK)
        with self.assertRaises(pyvisa.errors.VisaIOError):
            inst.query(LONG_WAIT.decode())
        inst.clear()
        inst.write("*CLS")
        inst.timeout = 20000
        # The lock wait's "0,-1" never comes: the next answer is the next query's.
        self.assertTrue(inst.query("*IDN?").startswith("tuner-panel,"))
        self.assertEqual(inst.query("SYST:ERR?"), '0,"No error"')
        inst.close()
        self.assertIsNotNone(self.server.wait_for_line(r"клиент 127\.0\.0\.1:%d отключен" % port))

    def test_lines_sent_before_the_clear_do_not_run(self):
        with socket.create_connection(("127.0.0.1", self.server.port), timeout=30) as sock:
            sock.sendall(b"*RST;*OPC?\n")
            self.assertEqual(sock.recv(10), b"1\n")
            sock.sendall(b"REC:BAND HIGH;:FREQ 100000\n" + LONG_WAIT +
                         b"\nREC:IF 36150\n*CLS\nREC:IF?\n")
            sock.shutdown(socket.SHUT_WR)
            self.assertEqual(read_to_end(sock), b"38000\n")


class IdleSessions(unittest.TestCase):
    def test_idle_session_is_closed_and_the_next_served(self):
        server = Server(CLI, "--idle-timeout", "1")
        try:
            with socket.create_connection(("127.0.0.1", server.port), timeout=30) as sock:
                self.assertEqual(read_to_end(sock), b"")
            self.assertIsNotNone(server.wait_for_line(
                r"клиент 127\.0\.0\.1:\d+ ничего не присылал 1 с; соединение закрыто"))
            with socket.create_connection(("127.0.0.1", server.port), timeout=30) as sock:
                sock.sendall(b"*OPC?\n")
                self.assertEqual(read_to_end(sock, 30), b"1\n")
        finally:
            server.stop()

    @unittest.skipUnless(shutil.which("ss"), "iproute2's ss is not installed")
    def test_keepalive_is_on(self):
        server = Server(CLI)
        try:
            with socket.create_connection(("127.0.0.1", server.port), timeout=30) as sock:
                sock.sendall(b"*OPC?\n")
                self.assertEqual(sock.recv(10), b"1\n")
                out = subprocess.run(
                    ["ss", "-tnoH", "state", "established", "( sport = :%d )" % server.port],
                    capture_output=True, text=True, timeout=30).stdout
                self.assertRegex(out, r"timer:\(keepalive,")
        finally:
            server.stop()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
