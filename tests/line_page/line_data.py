# SPDX-License-Identifier: GPL-3.0-or-later
"""The line the page is tested on, as SQL rows in the line database's tables: a known shift at
three stations (one silent, with a backlog), known failures and retests, a repair, and a drift
in the lock time; and, for the benchmark, a month of a ten-station line."""
import uuid

PLAN = "TP-100"
SHA_OLD = "a" * 64  # the plan before: lock within 50 ms
SHA_NEW = "b" * 64  # the plan of the shift: lock within 40 ms
TUNE = "tune 100 MHz"
SWEEP = "sweep LOW"
NS = uuid.UUID("6f1e0c52-0d1b-4c55-9a55-3c1d2a6b7e01")


def q(text):
    return "'" + str(text).replace("'", "''") + "'"


def num(v):
    return "NULL" if v is None else repr(float(v))


class Rows:
    def __init__(self):
        self.sql = []
        self.n = 0

    def run(self, station, serial, minutes_ago, sha, verdict, tune, sweep_ok=True,
            purpose="production"):
        """One run of three steps. tune: (lock ms, adc) measured; the limits are the plan's."""
        self.n += 1
        run_id = uuid.uuid5(NS, "%s-%d" % (serial, self.n))
        high = 50.0 if sha == SHA_OLD else 40.0
        lock, adc = tune
        tune_ok = lock <= high and 2 <= adc <= 5
        start = "now() - interval '%f minutes'" % minutes_ago
        self.sql.append(
            "INSERT INTO run VALUES (%s, %s, %s, %s, %s, 'ivanova', 'tuner-cli 2.0.0.0', "
            "'simulated selector', NULL, %s, %s, %s + interval '40 seconds', DEFAULT, %s, '', "
            "false, %s);" % (q(run_id), q(station), q(serial), q(sha), q(PLAN), q(purpose),
                             start, start, q(verdict), q("d" * 64)))
        steps = [("answers", "answers", "PASS", "answers", "", ""),
                 (TUNE, "tune", "PASS" if tune_ok else "FAIL",
                  "%.2f ms, ADC %d" % (lock, adc), "lock <= %g ms, ADC 2..5" % high,
                  "" if tune_ok else "out of limits"),
                 (SWEEP, "sweep", "PASS" if sweep_ok else "FAIL",
                  "40/40 locked" if sweep_ok else "37/40 locked", "unlocked <= 0",
                  "" if sweep_ok else "3 points not locked")]
        if verdict == "INCOMPLETE":
            steps[2] = (SWEEP, "sweep", "INCOMPLETE", "", "unlocked <= 0", "connection lost")
        for i, (name, kind, v, measured, limit, message) in enumerate(steps):
            self.sql.append(
                "INSERT INTO step_result VALUES (%s, %d, %s, %s, %s, NULL, NULL, %s, %s, %s, '', "
                "%s, %s);" % (q(run_id), i, q(name), q(kind), q(v), q(measured), q(limit),
                              q(message), start, start))
        self.sql.append(
            "INSERT INTO measurement VALUES (%s, 1, 'lock_time_ms', %s, NULL, %s, 'ms'), "
            "(%s, 1, 'adc', %d, 2, 5, 'code');" % (q(run_id), num(lock), num(high), q(run_id),
                                                   adc))
        return run_id


def known_line_sql():
    r = Rows()
    sql = r.sql
    for s in ("S1", "S2", "S3", "S4"):
        sql.append("INSERT INTO station (name) VALUES (%s);" % q(s))
    sql.append("INSERT INTO plan (sha256, name, text) VALUES (%s, %s, 'lock_ms = 50'), "
               "(%s, %s, 'lock_ms = 40');" % (q(SHA_OLD), q(PLAN), q(SHA_NEW), q(PLAN)))
    # Two days ago, the old plan: ten units, one failed the tune (ADC 6).
    for i in range(1, 11):
        adc = 6 if i == 3 else 4
        r.run("S1", "P%03d" % i, 2 * 24 * 60 + 100 - i, SHA_OLD,
              "FAIL" if i == 3 else "PASS", (12.0 + 0.25 * (i % 3), adc))
    # The shift: thirty units over the last six hours at S1, S2, S3 in turn. The lock time
    # holds near 12 ms, then drifts up from U023; U029's is over the new plan's 40 ms.
    noise = [0, 0.25, -0.25, 0.5, 0, -0.5, 0.25, 0, -0.25, 0.25, 0]
    drift = {23: 20.0, 24: 24.0, 25: 28.0, 26: 32.0, 27: 36.0, 28: 38.0, 29: 44.0, 30: 39.0}
    fails = {5: "adc-high", 12: "adc-low", 20: "sweep", 27: "sweep", 29: "lock"}
    for i in range(1, 31):
        serial = "U%03d" % i
        station = ("S1", "S2", "S3")[i % 3]
        lock = drift.get(i, 12.0 + noise[i % len(noise)])
        adc = {"adc-high": 6, "adc-low": 1}.get(fails.get(i), 3 + i % 2)
        sweep_ok = fails.get(i) != "sweep"
        verdict = "FAIL" if i in fails else "PASS"
        minutes = 360 - 10 * i
        r.run(station, serial, minutes, SHA_NEW, verdict, (lock, adc), sweep_ok)
        if i == 5:  # repaired, then passed: a first run again after the repair
            sql.append("INSERT INTO repair VALUES (%s, 'S2', 'U005', now() - interval '%d "
                       "minutes', 'petrov', 'R12', 'C14 replaced', DEFAULT);"
                       % (q(uuid.uuid5(NS, "repair-U005")), minutes - 3))
            r.run("S2", serial, minutes - 5, SHA_NEW, "PASS", (12.25, 4))
        if i == 12:  # retested at another station with no repair: a retest that passed
            r.run("S3", serial, minutes - 5, SHA_NEW, "PASS", (12.0, 3))
        if i == 20:  # retested, failed again
            r.run("S1", serial, minutes - 5, SHA_NEW, "FAIL", (12.5, 4), False)
    # Neither counts in the yield: an engineering run, and a run cut short.
    r.run("S3", "E001", 30, SHA_NEW, "FAIL", (60.0, 7), False, purpose="engineering")
    r.run("S1", "U031", 15, SHA_NEW, "INCOMPLETE", (12.0, 4))
    # S1 and S3 synced a minute ago; S2 has been silent for 45 minutes with 7 runs waiting;
    # S4 has never synced.
    for station, ago, backlog in (("S1", 2, 0), ("S2", 45, 7), ("S3", 1, 3)):
        sql.append("INSERT INTO heartbeat VALUES (%s, now() - interval '%d minutes', "
                   "now() - interval '%d minutes', %d, %s, 'tuner-test 2.0.0.0');"
                   % (q(station), ago, ago, backlog, q(SHA_NEW)))
    return "BEGIN;\n" + "\n".join(sql) + "\nCOMMIT;\n"


def month_sql(stations=10, days=30, units_per_station_day=120):
    """A month of a line, made by the server itself (generate_series): every unit one run of
    three steps with two measurements, one in twenty failing the tune and retested."""
    return """
BEGIN;
INSERT INTO station (name) SELECT 'ST' || lpad(s::text, 2, '0') FROM generate_series(1, %(st)d) s;
INSERT INTO plan (sha256, name, text) VALUES ('%(sha)s', 'TP-100', 'lock_ms = 40');
CREATE TEMP TABLE gen AS
SELECT md5('run' || s || '-' || d || '-' || u)::uuid AS run_id,
       'ST' || lpad(s::text, 2, '0') AS station,
       'M' || s || '-' || d || '-' || u AS serial,
       now() - make_interval(days => d) + make_interval(secs => u * 200) AS t,
       (u %% 20 = 7) AS bad
  FROM generate_series(1, %(st)d) s, generate_series(0, %(days)d - 1) d,
       generate_series(1, %(n)d) u;
INSERT INTO run SELECT run_id, station, serial, '%(sha)s', 'TP-100', 'op', 'tuner-test 2.0.0.0',
       'sim', NULL, 'production', t, t + interval '40 seconds', now(),
       CASE WHEN bad THEN 'FAIL' ELSE 'PASS' END, '', false, '%(doc)s' FROM gen;
INSERT INTO run SELECT md5(run_id::text)::uuid, station, serial, '%(sha)s', 'TP-100', 'op',
       'tuner-test 2.0.0.0', 'sim', NULL, 'production', t + interval '2 minutes',
       t + interval '3 minutes', now(), 'PASS', '', false, '%(doc)s' FROM gen WHERE bad;
INSERT INTO step_result SELECT r.run_id, i, (ARRAY['answers','tune 100 MHz','sweep LOW'])[i + 1],
       (ARRAY['answers','tune','sweep'])[i + 1],
       CASE WHEN i = 1 AND r.verdict = 'FAIL' THEN 'FAIL' ELSE 'PASS' END, NULL, NULL, '', '',
       '', '', r.start_utc, r.end_utc
  FROM run r, generate_series(0, 2) i;
INSERT INTO measurement SELECT r.run_id, 1, 'lock_time_ms',
       12 + (get_byte(decode(md5(r.run_id::text), 'hex'), 0) %% 16) * 0.25, NULL, 40, 'ms' FROM run r;
INSERT INTO measurement SELECT r.run_id, 1, 'adc',
       CASE WHEN r.verdict = 'FAIL' THEN 6 ELSE 3 + get_byte(decode(md5(r.run_id::text), 'hex'), 1) %% 2 END,
       2, 5, 'code' FROM run r;
INSERT INTO heartbeat SELECT name, now() - interval '1 minute', now(), 0, '%(sha)s',
       'tuner-test 2.0.0.0' FROM station;
COMMIT;
ANALYZE;
""" % {"st": stations, "days": days, "n": units_per_station_day, "sha": "c" * 64,
       "doc": "d" * 64}
