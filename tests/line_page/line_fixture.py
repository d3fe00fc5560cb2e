# SPDX-License-Identifier: GPL-3.0-or-later
"""What the line page's browser test and its benchmark share: a private PostgreSQL cluster
(tools/pg-cluster.sh), tuner-cli line serve on a free port, psql as the test's own reader and
writer of the database, and headless Chromium (Debian's chromium and chromedriver)."""
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time

PG_BIN = sorted(p for p in os.listdir("/usr/lib/postgresql"))[-1] if os.path.isdir(
    "/usr/lib/postgresql") else None


def missing_tools():
    """Why the test cannot run here, or None."""
    if PG_BIN is None:
        return "PostgreSQL is not installed (postgresql-15)"
    for tool in ("chromium", "chromedriver"):
        if shutil.which(tool) is None:
            return tool + " is not installed (chromium, chromium-driver)"
    try:
        import selenium  # noqa: F401
    except ImportError:
        return "python3-selenium is not installed"
    return None


class Cluster:
    """A cluster of the test's own in a temporary folder, stopped at close()."""

    def __init__(self, source_dir):
        self.source_dir = source_dir
        # The user postgres must get through to the cluster's folder when the test runs as root.
        self.top = tempfile.mkdtemp(prefix="line-page-")
        os.chmod(self.top, 0o755)
        self.dir = os.path.join(self.top, "pg")
        self.script = os.path.join(source_dir, "tools", "pg-cluster.sh")
        out = subprocess.run(["sh", self.script, "init", self.dir], check=True,
                             capture_output=True, text=True)
        self.port = int(out.stdout.strip().splitlines()[-1])
        self.pgpass = os.path.join(self.dir, "pgpass")

    def conninfo(self, database="postgres"):
        return "postgresql://postgres@127.0.0.1:%d/%s" % (self.port, database)

    def psql(self, sql, database="postgres"):
        """Runs sql by the socket; the rows as lists of text (tab-separated, unaligned)."""
        out = subprocess.run(
            ["/usr/lib/postgresql/%s/bin/psql" % PG_BIN, "-h", self.dir, "-p", str(self.port),
             "-U", "postgres", "-d", database, "-X", "-q", "-A", "-t", "-F", "\t",
             "-v", "ON_ERROR_STOP=1"],
            input=sql, capture_output=True, text=True)
        if out.returncode != 0:
            raise AssertionError("psql: " + out.stderr)
        return [line.split("\t") for line in out.stdout.splitlines() if line != ""]

    def stop(self):
        subprocess.run(["sh", self.script, "stop", self.dir], check=True, capture_output=True)

    def start(self):
        subprocess.run(["sh", self.script, "start", self.dir], check=True, capture_output=True)

    def close(self):
        subprocess.run(["sh", self.script, "stop", self.dir], capture_output=True)
        shutil.rmtree(self.top, ignore_errors=True)


class PageServer:
    """tuner-cli line serve on a free port of 127.0.0.1; url once it says where it listens."""

    def __init__(self, cli, conninfo, pgpass, env_extra=None, extra_args=()):
        env = dict(os.environ, PGPASSFILE=pgpass, LC_ALL="C")
        env.update(env_extra or {})
        self.proc = subprocess.Popen(
            [cli, "line", "serve", "--line", conninfo, "--listen", "127.0.0.1:0", *extra_args],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
        self.lines = queue.Queue()
        self.stderr = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()
        self.url = None
        deadline = time.monotonic() + 120
        # Every line until the one with the address: other lines (warnings) may come first.
        while self.url is None:
            left = deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("line serve never said where it listens: %r" % self.stderr)
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                continue
            if line is None:
                raise AssertionError("line serve ended: %r" % self.stderr)
            if "http://" in line:
                self.url = line[line.index("http://"):].split()[0]

    def _read(self):
        for line in self.proc.stderr:
            self.stderr.append(line)
            self.lines.put(line)
        self.lines.put(None)

    def close(self):
        self.proc.terminate()
        try:
            code = self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            code = self.proc.wait()
        self.reader.join()
        self.proc.stderr.close()
        return code


def browser(width, height):
    """Headless Chromium as this closed network wants it, with a profile of its own."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which("chromium")
    profile = tempfile.mkdtemp(prefix="line-page-chromium-")
    for flag in ("--headless=new", "--no-sandbox", "--disable-gpu",
                 "--disable-background-networking", "--no-first-run",
                 "--disable-dev-shm-usage", "--user-data-dir=" + profile,
                 "--window-size=%d,%d" % (width, height), "--lang=en-US"):
        options.add_argument(flag)
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver")), options=options)
    driver.set_window_size(width, height)
    driver.profile_dir = profile
    return driver


def close_browser(driver):
    profile = driver.profile_dir
    driver.quit()
    shutil.rmtree(profile, ignore_errors=True)


def wait_ready(driver, selector="body", timeout=120):
    """Waits for the page's own readiness mark; fails with the page's error text if it says so."""
    from selenium.webdriver.support.ui import WebDriverWait

    WebDriverWait(driver, timeout).until(
        lambda d: d.find_element("css selector", selector).get_attribute("data-ready")
        in ("yes", "error"))
    state = driver.find_element("css selector", selector).get_attribute("data-ready")
    if state != "yes":
        raise AssertionError("the page says: " + driver.find_element("id", "error").text)
