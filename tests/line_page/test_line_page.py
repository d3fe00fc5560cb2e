#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""tuner-cli line serve in headless Chromium: a private PostgreSQL cluster filled with a known
line (line_data.py), the page loaded until it says it is ready, and what it shows (the yield,
the top failing step, a control chart's points beyond its limits, a station's backlog) compared
with what the test's own SQL finds in the database. Screenshots at 1280x800 and 390x844 go to
the folder given as the third argument.
    test_line_page.py TUNER_CLI SOURCE_DIR SCREENSHOT_DIR"""
import base64
import json
import os
import re
import subprocess
import sys
import unittest
import urllib.error
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import line_data  # noqa: E402
import line_fixture  # noqa: E402

CLI, SOURCE, SHOTS = sys.argv[1:4]

# The test's own reading of the database: the first runs of each unit since its last repair,
# and each unit's last judged run.
FIRST_PASS_SQL = """
SELECT round(100.0 * count(*) FILTER (WHERE r.verdict = 'PASS') / count(*), 1)
  FROM run r
 WHERE r.purpose = 'production' AND r.verdict IN ('PASS', 'FAIL')
   AND NOT EXISTS (SELECT 1 FROM run e
                    WHERE e.serial = r.serial AND e.plan_name = r.plan_name
                      AND e.verdict IN ('PASS', 'FAIL') AND e.start_utc < r.start_utc
                      AND NOT EXISTS (SELECT 1 FROM repair p WHERE p.serial = r.serial
                                         AND p.time_utc > e.start_utc
                                         AND p.time_utc <= r.start_utc))
"""
FINAL_SQL = """
SELECT round(100.0 * count(*) FILTER (WHERE verdict = 'PASS') / count(*), 1)
  FROM (SELECT DISTINCT ON (serial, plan_name) verdict FROM run
         WHERE purpose = 'production' AND verdict IN ('PASS', 'FAIL')
         ORDER BY serial, plan_name, start_utc DESC) last
"""
TOP_STEP_SQL = """
SELECT s.name, count(*) FROM step_result s JOIN run r ON r.run_id = s.run_id
 WHERE r.purpose = 'production' AND r.verdict IN ('PASS', 'FAIL') AND s.verdict = 'FAIL'
 GROUP BY s.name ORDER BY count(*) DESC, s.name LIMIT 1
"""
# Individuals chart: X-bar +- 2.66 times the mean moving range (Shewhart, subgroups of two),
# both from the first twenty runs.
BEYOND_CONTROL_SQL = """
WITH x AS (SELECT m.value, m.high,
                  abs(m.value - lag(m.value) OVER (ORDER BY r.start_utc, r.run_id)) AS mr,
                  row_number() OVER (ORDER BY r.start_utc, r.run_id) AS n
             FROM measurement m JOIN run r ON r.run_id = m.run_id
            WHERE r.purpose = 'production' AND r.verdict IN ('PASS', 'FAIL')
              AND m.name = '%s'),
     k AS (SELECT avg(value) AS mean, avg(mr) AS mr FROM x WHERE n <= 20)
SELECT count(*) FILTER (WHERE value > mean + 2.66 * k.mr OR value < mean - 2.66 * k.mr),
       count(*) FILTER (WHERE value > high)
  FROM x, k
"""


class LinePage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.cluster = line_fixture.Cluster(SOURCE)
        # The server creates the schema on its first connection; the rows go in after.
        cls.server = line_fixture.PageServer(CLI, cls.cluster.conninfo(), cls.cluster.pgpass)
        cls.cluster.psql(line_data.known_line_sql())
        cls.driver = line_fixture.browser(1280, 800)
        cls.driver.get(cls.server.url)
        line_fixture.wait_ready(cls.driver)

    @classmethod
    def tearDownClass(cls):
        line_fixture.close_browser(cls.driver)
        cls.server.close()
        cls.cluster.close()

    def sql(self, text):
        return self.cluster.psql(text)

    def click(self, element):
        # In the middle of the window, clear of the page's sticky header.
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", element)
        element.click()

    def text(self, css):
        return self.driver.find_element("css selector", css).text

    def test_yield_is_the_database_s(self):
        # 41 first runs (U005 again after its repair), 35 passed; 40 units, 36 passed at last.
        self.assertEqual(self.sql(FIRST_PASS_SQL), [["85.4"]])
        self.assertEqual(self.sql(FINAL_SQL), [["90.0"]])
        self.assertEqual(self.text("#total-fpy .value"), "85.4 %")
        self.assertEqual(self.text("#total-final .value"), "90.0 %")
        self.assertEqual(self.text("#total-retests .value"), "2")
        s2 = self.driver.find_element("css selector", "#yield-station tr[data-group='S2']")
        self.assertEqual(s2.find_element("css selector", "td.fpy").text,
                         self.sql(FIRST_PASS_SQL.replace(
                             "r.purpose = 'production'",
                             "r.purpose = 'production' AND r.station = 'S2'"))[0][0] + " %")

    def test_top_failing_step(self):
        self.assertEqual(self.sql(TOP_STEP_SQL), [[line_data.TUNE, "4"]])
        bar = self.driver.find_element("css selector", "#pareto-bars .bar")
        self.assertEqual(bar.get_attribute("data-step"), line_data.TUNE)
        self.assertEqual(bar.get_attribute("data-failures"), "4")
        self.assertEqual(bar.find_element("css selector", ".count").text, "4 (57.1 %)")
        # Its units, one click away, and from there a unit's history.
        self.click(bar)
        line_fixture.wait_ready(self.driver, "#failed-runs")
        serials = [a.text for a in self.driver.find_elements("css selector",
                                                              "#failed-runs a.serial")]
        self.assertEqual(sorted(serials), ["P003", "U005", "U012", "U029"])
        self.capture(self.driver.find_element("id", "pareto"), "pareto-units")
        self.driver.execute_script("document.getElementById('unit-history').dataset.ready='';")
        self.click(self.driver.find_element("link text", "U005"))
        line_fixture.wait_ready(self.driver, "#unit-history")
        runs = self.driver.find_elements("css selector", "#unit-history .run")
        self.assertEqual([r.get_attribute("data-verdict") for r in runs], ["FAIL", "PASS"])
        self.assertEqual(len(self.driver.find_elements("css selector", "#unit-history .repair")),
                         1)
        self.capture(self.driver.find_element("id", "unit"), "unit-history")

    def chart(self, name):
        return self.driver.find_element("css selector",
                                        ".chart-card[data-name='%s']" % name)

    def test_control_chart_finds_the_drift(self):
        beyond, outside = self.sql(BEYOND_CONTROL_SQL % "lock_time_ms")[0]
        self.assertGreater(int(beyond), 0)
        self.assertEqual(outside, "1")  # U029's 44 ms against 40
        card = self.chart("lock_time_ms")
        self.assertEqual(card.get_attribute("data-beyond-control"), beyond)
        self.assertEqual(card.get_attribute("data-outside-limits"), outside)
        self.assertEqual(card.find_element("css selector", ".beyond-control").text,
                         "Beyond the control limits: " + beyond)
        # Where the plan changed, its limits changed: two rows of history.
        self.assertEqual(len(card.find_elements("css selector", "table[id^='limits-'] tbody tr")), 2)

    def test_coarse_adc_has_no_cpk_but_its_codes(self):
        card = self.chart("adc")
        self.assertEqual(len(card.find_elements("css selector", ".cpk")), 0)
        self.assertTrue(card.find_element("css selector", ".cpk-warning").is_displayed())
        codes = self.sql("SELECT count(DISTINCT m.value) FROM measurement m JOIN run r "
                         "ON r.run_id = m.run_id WHERE r.purpose = 'production' AND "
                         "r.verdict IN ('PASS', 'FAIL') AND m.name = 'adc'")[0][0]
        self.assertEqual(str(len(card.find_elements("css selector", ".histogram .column"))),
                         codes)

    def test_station_backlog_and_silence(self):
        self.assertEqual(self.sql("SELECT backlog FROM heartbeat WHERE station = 'S2'"), [["7"]])
        row = self.driver.find_element("css selector", "#stations tr[data-station='S2']")
        self.assertEqual(row.find_element("css selector", "td.backlog").text, "7")
        self.assertIn("silent", row.get_attribute("class").split())
        quiet = self.driver.find_element("css selector", "#stations tr[data-station='S1']")
        self.assertNotIn("silent", quiet.get_attribute("class").split())
        never = self.driver.find_element("css selector", "#stations tr[data-station='S4']")
        self.assertIn("silent", never.get_attribute("class").split())
        shift = self.sql("SELECT count(DISTINCT serial) FROM run WHERE station = 'S1' AND "
                         "purpose = 'production' AND start_utc > now() - interval '8 hours'")
        cells = row.find_elements("css selector", "td")
        self.assertEqual(quiet.find_elements("css selector", "td")[6].text, shift[0][0])
        self.assertEqual(len(cells), 9)

    def test_every_word_of_the_page_is_in_the_catalogue(self):
        with urllib.request.urlopen(self.server.url + "api/words.json") as answer:
            words = json.load(answer)["words"]
        script = open(os.path.join(SOURCE, "linepage", "web", "page.js"), encoding="utf-8").read()
        page = open(os.path.join(SOURCE, "linepage", "web", "index.html"), encoding="utf-8").read()
        used = set(re.findall(r'\bt\("((?:[^"\\]|\\.)*)"\)', script))
        used |= set(re.findall(r'data-word="([^"]*)"', page))
        self.assertEqual(sorted(used - set(words)), [])

    def capture(self, element, name, max_height=1600):
        # The element whole, beyond the window if need be, with the page scrolled to its top
        # so the sticky header covers nothing.
        d = self.driver
        d.execute_script("window.scrollTo(0, 0);")
        x, y, w, h = d.execute_script(
            "const b = arguments[0].getBoundingClientRect();"
            "return [b.left + scrollX, b.top + scrollY, b.width, b.height];", element)
        shot = d.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": x, "y": y, "width": w, "height": min(h, max_height), "scale": 1}})
        with open(os.path.join(SHOTS, name + ".png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))

    def test_only_this_computer_s_names_are_answered(self):
        # A page elsewhere whose name was pointed at 127.0.0.1 (DNS rebinding) is refused.
        for host, status in (("rebind.example.com", 403), ("localhost", 200),
                             ("127.0.0.1:8080", 200), ("[::1]:8080", 200),
                             ("127.0.0.1.example.com", 403)):
            request = urllib.request.Request(self.server.url + "api/now.json",
                                             headers={"Host": host})
            try:
                with urllib.request.urlopen(request) as answer:
                    got = answer.status
            except urllib.error.HTTPError as e:
                got = e.code
            self.assertEqual(got, status, host)

    def test_screenshots_at_two_sizes(self):
        d = self.driver
        for section in ("line-now", "yield", "pareto"):
            self.capture(d.find_element("id", section), section)
        self.capture(self.chart("lock_time_ms"), "chart-lock-time")
        self.capture(self.chart("adc"), "chart-adc")
        d.save_screenshot(os.path.join(SHOTS, "desktop.png"))
        # Nothing wider than the window: tables scroll inside their own boxes.
        d.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                          {"width": 390, "height": 844, "deviceScaleFactor": 1, "mobile": True})
        try:
            d.execute_script("window.dispatchEvent(new Event('resize'));")
            overflow = d.execute_script(
                "return document.documentElement.scrollWidth - window.innerWidth;")
            d.save_screenshot(os.path.join(SHOTS, "phone.png"))
            d.execute_script("document.getElementById('charts').scrollIntoView();")
            d.save_screenshot(os.path.join(SHOTS, "phone-charts.png"))
            self.assertLessEqual(overflow, 0)
        finally:
            d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})


class LinePageCopy(unittest.TestCase):
    """line export: the same page from files, with no server behind it."""

    def test_exported_page_shows_the_same(self):
        cluster = line_fixture.Cluster(SOURCE)
        folder = os.path.join(cluster.top, "copy")
        try:
            # The schema comes with the first connection: a server started and stopped.
            line_fixture.PageServer(CLI, cluster.conninfo(), cluster.pgpass).close()
            cluster.psql(line_data.known_line_sql())
            run = subprocess.run([CLI, "line", "export", folder, "--line", cluster.conninfo()],
                                 capture_output=True, text=True, timeout=120,
                                 env=dict(os.environ, LC_ALL="C", PGPASSFILE=cluster.pgpass))
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertIn("index.html", run.stderr)
            driver = line_fixture.browser(1280, 800)
            try:
                driver.get("file://" + os.path.join(folder, "index.html"))
                line_fixture.wait_ready(driver)
                text = lambda css: driver.find_element("css selector", css).text
                self.assertEqual(text("#total-fpy .value"), "85.4 %")
                self.assertEqual(text("#stations tr[data-station='S2'] td.backlog"), "7")
                bar = driver.find_element("css selector", "#pareto-bars .bar")
                driver.execute_script("arguments[0].scrollIntoView({block: 'center'});", bar)
                bar.click()
                line_fixture.wait_ready(driver, "#failed-runs")
                self.assertEqual(len(driver.find_elements("css selector", "#failed-runs a.serial")),
                                 4)
                # A unit the copy holds, and one it does not: said, not shown empty.
                driver.get("file://" + os.path.join(folder, "index.html") + "#unit/U005")
                driver.refresh()
                line_fixture.wait_ready(driver)
                self.assertEqual(len(driver.find_elements("css selector", "#unit-history .run")),
                                 2)
                driver.get("file://" + os.path.join(folder, "index.html") + "#unit/U001")
                driver.refresh()
                self.assertEqual(self.settled(driver, "#unit-history"), "error")
                self.assertIn("does not hold", text("#error"))
            finally:
                line_fixture.close_browser(driver)
        finally:
            cluster.close()

    @staticmethod
    def settled(driver, css):
        """The element's readiness once it has one: "yes" or "error"."""
        from selenium.webdriver.support.ui import WebDriverWait
        WebDriverWait(driver, 120).until(
            lambda d: d.find_element("css selector", css).get_attribute("data-ready")
            in ("yes", "error"))
        return driver.find_element("css selector", css).get_attribute("data-ready")


class LinePageFromStations(unittest.TestCase):
    """Runs that took the stations' own path: tuner-cli test on the simulated selector with
    faults into each station's database, db sync to the line, then the page."""

    UNITS = (("ST-A", "TS000001", None), ("ST-A", "TS000002", "adc=6"),
             ("ST-A", "TS000003", None), ("ST-A", "TS000004", "slow=4"),
             ("ST-B", "TS000002", None), ("ST-B", "TS000005", "adc=0"),
             ("ST-B", "TS000006", None))

    def test_page_and_report_agree(self):
        cluster = line_fixture.Cluster(SOURCE)
        plan = os.path.join(SOURCE, "docs", "examples", "incoming-inspection.toml")
        env = dict(os.environ, LC_ALL="C", PGPASSFILE=cluster.pgpass)
        db = lambda station: os.path.join(cluster.top, station + ".sqlite")
        try:
            for station, serial, fault in self.UNITS:
                subprocess.run([CLI, "--simulate", *(["--sim-fault", fault] if fault else []),
                                "test", plan, "--serial", serial, "--station", station,
                                "--station-db", db(station)],
                               capture_output=True, text=True, env=env, timeout=300)
            for station in ("ST-A", "ST-B"):
                sync = subprocess.run([CLI, "db", "sync", "--line", cluster.conninfo(),
                                       "--station", station, "--station-db", db(station)],
                                      capture_output=True, text=True, env=env, timeout=300)
                self.assertEqual(sync.returncode, 0, sync.stderr)
            report = subprocess.run([CLI, "report", "--station-db", db("ST-A"), "--format",
                                     "jsonl"], capture_output=True, text=True, env=env,
                                    timeout=60)
            records = [json.loads(line) for line in report.stdout.splitlines()]
            at_a = next(r for r in records if r["by"] == "station" and r["group"] == "ST-A")
            # ST-A: four first runs, TS000002's ADC out of range.
            self.assertEqual((at_a["first_runs"], at_a["first_passed"]), (4, 3))
            server = line_fixture.PageServer(CLI, cluster.conninfo(), cluster.pgpass)
            driver = line_fixture.browser(1280, 800)
            try:
                driver.get(server.url)
                line_fixture.wait_ready(driver)
                text = lambda css: driver.find_element("css selector", css).text
                # The page's ST-A is the station's own report, figure for figure.
                self.assertEqual(text("#yield-station tr[data-group='ST-A'] td.fpy"),
                                 "%.1f %%" % at_a["first_pass_yield_percent"])
                self.assertEqual(text("#yield-station tr[data-group='ST-A'] td.final"),
                                 "%.1f %%" % at_a["final_yield_percent"])
                # The line counts TS000002 at ST-B as a retest: 4 of 6 first runs passed,
                # 5 of 6 units in the end.
                self.assertEqual(cluster.psql(FIRST_PASS_SQL), [["66.7"]])
                self.assertEqual(cluster.psql(FINAL_SQL), [["83.3"]])
                self.assertEqual(text("#total-fpy .value"), "66.7 %")
                self.assertEqual(text("#total-final .value"), "83.3 %")
                self.assertEqual(text("#total-retests .value"), "1")
                self.assertEqual(text("#stations tr[data-station='ST-B'] td.backlog"), "0")
                self.assertEqual(driver.find_element("css selector", "#pareto-bars .bar")
                                 .get_attribute("data-failures"), "2")
            finally:
                line_fixture.close_browser(driver)
                server.close()
        finally:
            cluster.close()


class LinePageRussian(unittest.TestCase):
    def test_words_follow_the_locale(self):
        cluster = line_fixture.Cluster(SOURCE)
        try:
            server = line_fixture.PageServer(CLI, cluster.conninfo(), cluster.pgpass,
                                             {"LC_ALL": "C.UTF-8", "LANGUAGE": "ru"})
            driver = line_fixture.browser(1280, 800)
            try:
                driver.get(server.url)
                line_fixture.wait_ready(driver)
                self.assertEqual(driver.find_element("css selector", "#line-now h2").text,
                                 "Линия сейчас")
                self.assertEqual(driver.find_element("tag name", "html").get_attribute("lang"),
                                 "ru")
            finally:
                line_fixture.close_browser(driver)
                server.close()
        finally:
            cluster.close()


class DatabaseGone(unittest.TestCase):
    def test_page_says_so_and_recovers(self):
        cluster = line_fixture.Cluster(SOURCE)
        try:
            server = line_fixture.PageServer(CLI, cluster.conninfo(), cluster.pgpass)
            cluster.psql(line_data.known_line_sql())
            driver = line_fixture.browser(1280, 800)
            try:
                # The server gone under a running page: the views say why, none is made up.
                cluster.stop()
                driver.get(server.url)
                self.assertEqual(LinePageCopy.settled(driver, "body"), "error")
                self.assertIn("could not be read", driver.find_element("id", "error").text)
                self.assertEqual(
                    driver.find_elements("css selector", "#stations tbody tr"), [])
                # Back again: the next load reconnects.
                cluster.start()
                driver.refresh()
                line_fixture.wait_ready(driver)
                self.assertEqual(driver.find_element("css selector", "#total-fpy .value").text,
                                 "85.4 %")
                # Restarted between two loads: the next load finds the connection dead and
                # takes a new one, with nothing to say.
                cluster.stop()
                cluster.start()
                driver.refresh()
                line_fixture.wait_ready(driver)
                self.assertFalse(driver.find_element("id", "error").is_displayed())
            finally:
                line_fixture.close_browser(driver)
                server.close()
        finally:
            cluster.close()


class Refusals(unittest.TestCase):
    def test_password_on_the_command_line_is_refused(self):
        run = subprocess.run([CLI, "line", "serve", "--line",
                              "postgresql://postgres:hunter2@127.0.0.1:1/postgres"],
                             capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"),
                             timeout=60)
        self.assertEqual(run.returncode, 1)
        self.assertIn("carries a password", run.stderr)
        self.assertNotIn("hunter2", run.stderr)


if __name__ == "__main__":
    why = line_fixture.missing_tools()
    if why:
        print("skipped: " + why)
        sys.exit(77)
    os.makedirs(SHOTS, exist_ok=True)
    sys.exit(0 if unittest.main(argv=sys.argv[:1], exit=False).result.wasSuccessful() else 1)
