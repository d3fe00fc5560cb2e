#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How long the line page takes to load with a month of a ten-station line behind it: a private
PostgreSQL cluster filled by the server itself (tests/line_page/line_data.py, month_sql), then
tuner-cli line serve, and headless Chromium loading the page until it says it is ready. Prints
the figure of each load and their median (docs/line-page.md, "Speed"). Not a test: the figure
depends on the machine.
    line_page_month.py TUNER_CLI SOURCE_DIR [LOADS]"""
import os
import statistics
import sys
import time

SOURCE = sys.argv[2]
sys.path.insert(0, os.path.join(SOURCE, "tests", "line_page"))
import line_data  # noqa: E402
import line_fixture  # noqa: E402


def main():
    cli = sys.argv[1]
    loads = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    why = line_fixture.missing_tools()
    if why:
        print("cannot run: " + why)
        return 1
    cluster = line_fixture.Cluster(SOURCE)
    try:
        server = line_fixture.PageServer(cli, cluster.conninfo(), cluster.pgpass)
        started = time.monotonic()
        cluster.psql(line_data.month_sql())
        runs = cluster.psql("SELECT count(*), count(DISTINCT station) FROM run")[0]
        print("filled: %s runs at %s stations in %.1f s" % (runs[0], runs[1],
                                                              time.monotonic() - started))
        driver = line_fixture.browser(1280, 800)
        try:
            page, wall = [], []
            for _ in range(loads):
                driver.get("about:blank")
                t0 = time.monotonic()
                driver.get(server.url)
                line_fixture.wait_ready(driver)
                wall.append(1000 * (time.monotonic() - t0))
                page.append(int(driver.find_element("tag name", "body")
                                .get_attribute("data-ready-ms")))
            for p, w in zip(page, wall):
                print("ready after %d ms by the page's clock (%.0f ms by the driver's)" % (p, w))
            print("median: %d ms (page), %.0f ms (driver)" % (statistics.median(page),
                                                            statistics.median(wall)))
        finally:
            line_fixture.close_browser(driver)
            server.close()
    finally:
        cluster.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
