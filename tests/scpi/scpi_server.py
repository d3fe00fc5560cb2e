# SPDX-License-Identifier: GPL-3.0-or-later
"""tuner-cli serve on the simulated selector, on a free loopback port, for the tests."""
import os
import queue
import re
import signal
import subprocess
import threading

START_TIMEOUT_S = 20
STOP_TIMEOUT_S = 20


class Server:
    """Starts `tuner-cli --simulate serve --listen 127.0.0.1:0` and learns the port it bound
    from its standard error, which it says in Russian here (as tests/cli_run.h chooses it:
    no generated locale needed). Every wait is bounded."""

    def __init__(self, cli, *extra):
        self.process = subprocess.Popen(
            [cli, "--simulate", "serve", "--listen", "127.0.0.1:0", *extra],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
            encoding="utf-8", env=dict(os.environ, LC_ALL="C.UTF-8", LANGUAGE="ru"))
        self.lines = queue.Queue()
        self.log = []
        threading.Thread(target=self._read, daemon=True).start()
        self.port = None
        while self.port is None:
            line = self.next_line(START_TIMEOUT_S)
            if line is None:
                self.process.kill()
                raise RuntimeError("the server did not say where it listens: %r" % self.log)
            found = re.search(r"слушает 127\.0\.0\.1:(\d+)", line)
            if found:
                self.port = int(found.group(1))
        self.resource = "TCPIP::127.0.0.1::%d::SOCKET" % self.port

    def _read(self):
        for line in self.process.stderr:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def next_line(self, timeout_s):
        """The next line of standard error; None at its end or after timeout_s."""
        try:
            line = self.lines.get(timeout=timeout_s)
        except queue.Empty:
            return None
        if line is not None:
            self.log.append(line)
        return line

    def wait_for_line(self, pattern, timeout_s=STOP_TIMEOUT_S):
        """Reads standard error up to a line matching pattern; that line, or None."""
        for _ in range(1000):
            line = self.next_line(timeout_s)
            if line is None:
                return None
            if re.search(pattern, line):
                return line
        return None

    def stop(self, sig=signal.SIGTERM):
        """Sends the signal; the exit code, or None when it did not end in time."""
        if self.process.poll() is None:
            self.process.send_signal(sig)
        try:
            code = self.process.wait(timeout=STOP_TIMEOUT_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None
        while self.next_line(1) is not None:
            pass
        self.process.stderr.close()
        return code


def open_instrument(resource_manager, resource, timeout_ms=20000):
    """The instrument as a bench script opens it: raw socket, LF both ways."""
    inst = resource_manager.open_resource(resource)
    inst.read_termination = "\n"
    inst.write_termination = "\n"
    inst.timeout = timeout_ms
    return inst
