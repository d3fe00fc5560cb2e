// SPDX-License-Identifier: GPL-3.0-or-later
// The station's and the line's databases at speed (docs/line-database.md, "Measured"):
//   results_bench station FILE UNITS      units committed per second to a new station file
//   results_bench line CONNINFO FILE      that file's outbox sent to an empty line database:
//                                         rows (run, steps, numbers, points) per second
// Each unit is a full-band inspection: an answer, six tunes and a 408-point sweep.
#include "results/line_sync.h"
#include "results/run_id.h"
#include "results/station_db.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

UnitResult Unit(int n)
{
    const auto start = std::chrono::system_clock::now();
    UnitResult u;
    u.serial = "TS" + std::to_string(100000 + n);
    u.operatorName = "Ivanova";
    u.planName = "Full band";
    u.planSha256 = "5eb9ac6a7b66bdf3f5c6bb80a6b3262903efa9ca69cf41eef6fc1232e1809996";
    u.program = "tuner-cli 2.0.0.0";
    u.connection = "selector model";
    u.start = start;
    u.end = start + std::chrono::seconds(4);
    u.verdict = n % 10 == 3 ? Verdict::Fail : Verdict::Pass;
    StepResult answers;
    answers.name = "Answers";
    answers.kind = "answers";
    answers.verdict = Verdict::Pass;
    u.steps.push_back(answers);
    for (int t = 0; t < 6; ++t) {
        StepResult s;
        s.name = "Channel " + std::to_string(t);
        s.kind = "tune";
        s.verdict = Verdict::Pass;
        s.value = 1.2 + 0.1 * t;
        s.limits = {100.0, 1, 4, std::nullopt};
        s.measurements.frequencyKHz = 49750 + 100000 * t;
        s.measurements.lockTimeMs = *s.value;
        s.measurements.adc = 2;
        s.points.push_back({*s.measurements.frequencyKHz, *s.measurements.frequencyKHz + 38000,
                            t / 2, true, true, *s.value, 0.05, 2, 0x42});
        u.steps.push_back(s);
    }
    StepResult sweep;
    sweep.name = "Full band";
    sweep.kind = "sweep";
    sweep.verdict = u.verdict;
    sweep.limits = {100.0, std::nullopt, std::nullopt, 0};
    for (int i = 0; i < 408; ++i) {
        const int f = 46000 + 2000 * i;
        const bool locked = !(u.verdict == Verdict::Fail && i == 200);
        sweep.points.push_back({f, f + 38000,
                                f + 38000 <= 184000   ? 0
                                : f + 38000 <= 478000 ? 1
                                                      : 2,
                                true, locked, locked ? 0.9 + 0.01 * (i % 50) : 0.0, 0.05, 2,
                                static_cast<std::uint8_t>(locked ? 0x42 : 0x02)});
    }
    sweep.measurements.lockedPoints = 407 + (u.verdict == Verdict::Pass);
    sweep.measurements.unlockedPoints = u.verdict == Verdict::Pass ? 0 : 1;
    sweep.measurements.slowestLockMs = 1.39;
    sweep.value = *sweep.measurements.unlockedPoints;
    u.steps.push_back(sweep);
    return u;
}

double Seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

int Station(const std::string &path, int units)
{
    std::string why;
    auto db = StationDb::Open(path, &why);
    if (!db) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const auto from = Clock::now();
    for (int n = 0; n < units; ++n) {
        const UnitResult u = Unit(n);
        std::optional<int> attempt;
        if (!db->CommitRun(u, NewRunId(), "ST01", "production", "[plan]", &attempt, &why)) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
    }
    const double s = Seconds(from);
    std::printf("station: %d units committed in %.2f s: %.0f units/s (%.2f ms a unit, "
                "synchronous=FULL)\n",
                units, s, units / s, 1000 * s / units);
    return 0;
}

long long Rows(PGconn *c)
{
    PGresult *r = PQexec(c, "SELECT (SELECT count(*) FROM run) + (SELECT count(*) FROM step_result)"
                            " + (SELECT count(*) FROM measurement) + (SELECT count(*) FROM"
                            " step_points)");
    const long long n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return n;
}

int Line(const std::string &conninfo, const std::string &path)
{
    std::string why;
    auto station = StationDb::Open(path, &why);
    auto line = station ? LineDb::Connect(conninfo, &why) : nullptr;
    if (!line) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    const long long before = Rows(line->handle());
    SyncOptions options;
    options.station = "ST01";
    options.program = "results_bench";
    const auto from = Clock::now();
    const SyncReport r = SyncOutbox(*station, *line, options);
    const double s = Seconds(from);
    if (!r.error.empty()) {
        std::fprintf(stderr, "%s\n", r.error.c_str());
        return 1;
    }
    const long long rows = Rows(line->handle()) - before;
    std::printf("line: %lld runs, %lld rows (run, step_result, measurement, step_points) in "
                "%.2f s: %.0f rows/s, %.0f runs/s\n",
                r.sent, rows, s, rows / s, r.sent / s);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "station" && argc == 4)
        return Station(argv[2], std::atoi(argv[3]));
    if (what == "line" && argc == 4)
        return Line(argv[2], argv[3]);
    std::fprintf(stderr, "usage: results_bench station FILE UNITS | line CONNINFO FILE\n");
    return 2;
}
