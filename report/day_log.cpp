// SPDX-License-Identifier: GPL-3.0-or-later
// The station's day log and the yield read from it. Stations may share one report folder (a
// network share), so a line goes out in one write() on an O_APPEND file, and a new day's file
// is born with its header already in it (written under a temporary name, then linked into
// place), so that no station's line can come before the header.
#include "report/day_log.h"

#include "bus/words.h"
#include "report/csv_text.h"
#include "report/report_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const Header = "time,serial,operator,plan,plan_sha256,verdict,failed_steps,duration_s";
constexpr std::size_t ColumnCount = 8;
const char *const Separator = "; ";

// A ';' or '\' inside a step's name is written "\;" or "\\", so that "; " only ever separates
// two names.
std::string EscapedName(const std::string &name)
{
    std::string out;
    for (const char c : name) {
        if (c == ';' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

std::vector<std::string> SplitNames(const std::string &field)
{
    std::vector<std::string> names;
    if (field.empty())
        return names;
    std::string name;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 1 < field.size()) {
            name += field[++i];
        } else if (c == ';' && field.compare(i, 2, Separator) == 0) {
            names.push_back(std::move(name));
            name.clear();
            ++i;
        } else {
            name += c;
        }
    }
    names.push_back(std::move(name));
    return names;
}

std::string LogLine(const UnitResult &r)
{
    std::string failed;
    for (const StepResult &s : r.steps)
        if (s.verdict == Verdict::Fail)
            failed += (failed.empty() ? "" : Separator) + EscapedName(s.name);
    const std::string fields[ColumnCount] = {
        UtcIso(r.start),      r.serial, r.operatorName,         r.planName, r.planSha256,
        VerdictId(r.verdict), failed,   Seconds(r.start, r.end)};
    std::string line;
    for (std::size_t i = 0; i < ColumnCount; ++i)
        line += (i == 0 ? "" : ",") + CsvField(fields[i]);
    return line + "\n";
}

// 0, or the errno of the write() that failed. A line goes in one write() so that stations
// sharing the folder never interleave; a short write (a full disk, a quota) is finished by
// more, since half a line without its line break would swallow the next station's line.
int WriteAll(int fd, const std::string &text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// Makes the day's file with its header unless it exists; 0 or an errno.
int CreateWithHeader(const std::string &path)
{
    if (access(path.c_str(), F_OK) == 0)
        return 0;
    std::string temp = path + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = WriteAll(fd, std::string(Header) + "\n");
    if (error == 0 && fchmod(fd, 0644) != 0)
        error = errno;
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) {
        error = errno;
        // A file system without hard links: create it exclusively; the header then goes in
        // before anyone else's line unless another station appends within that instant.
        if (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP) {
            const int created = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            error = created < 0 ? (errno == EEXIST ? 0 : errno)
                                : WriteAll(created, std::string(Header) + "\n");
            if (created >= 0)
                close(created);
        }
    }
    unlink(temp.c_str());
    return error;
}

// day-YYYY-MM-DD.csv in the folder, in date order.
std::vector<std::string> DayLogNames(const std::string &folder, int *error)
{
    std::vector<std::string> names;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) {
        *error = errno;
        return names;
    }
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.size() == 18 && name.rfind("day-", 0) == 0 && name.substr(14) == ".csv" &&
            IsDayLogDay(name.substr(4, 10)))
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

void ReadOne(const std::string &path, const std::string &name, YieldSummary &y,
             std::map<std::string, int> &failures)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) {
        y.problems.push_back(name + ": " +
                             TrFormat(Tr("cannot be read: %s"), std::strerror(errno)));
        return;
    }
    y.files.push_back(path);
    const std::vector<CsvRecord> records = ParseCsv(text.str());
    const auto problem = [&](const CsvRecord &r, const std::string &why) {
        y.problems.push_back(name + ":" + std::to_string(r.line) + ": " + why);
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CsvRecord &r = records[i];
        if (i == 0) {
            std::string header;
            for (const std::string &f : r.fields)
                header += (header.empty() ? "" : ",") + f;
            if (header != Header || !r.complete) {
                problem(r, Tr("not the day log's header line: the file is not read"));
                return;
            }
            continue;
        }
        if (!r.complete) {
            problem(r, Tr("the line is not complete (no line break at its end, or a quote "
                          "left open)"));
            continue;
        }
        if (!r.wellQuoted) {
            problem(r, Tr("text after a closing quote"));
            continue;
        }
        if (r.fields.size() != ColumnCount) {
            problem(r, TrFormat(Tr("%zu fields instead of %zu"), r.fields.size(), ColumnCount));
            continue;
        }
        const std::string &verdict = r.fields[5];
        if (verdict != "PASS" && verdict != "FAIL") {
            problem(r, TrFormat(Tr("verdict \"%s\" is neither PASS nor FAIL"),
                                PrintableUtf8(verdict).c_str()));
            continue;
        }
        const std::vector<std::string> failed = SplitNames(r.fields[6]);
        if ((verdict == "FAIL") == failed.empty()) {
            problem(r, verdict == "FAIL" ? Tr("a FAIL line names no failed step")
                                         : Tr("a PASS line names failed steps"));
            continue;
        }
        ++y.tested;
        ++(verdict == "PASS" ? y.passed : y.failed);
        y.units.push_back(
            {r.fields[0], r.fields[1], r.fields[2], r.fields[3], r.fields[4], verdict, failed});
        for (const std::string &step : failed)
            ++failures[step];
    }
}

} // namespace

std::string DayLogPath(const std::string &folder, const UnitResult &result)
{
    return folder + "/day-" + UtcDay(result.start) + ".csv";
}

bool AppendDayLog(const std::string &folder, const UnitResult &result, std::string *error)
{
    const std::string path = DayLogPath(folder, result);
    const auto fail = [&](int e) {
        if (error != nullptr)
            *error = TrFormat(Tr("%s: could not add the unit's line: %s"), path.c_str(),
                              std::strerror(e));
        return false;
    };
    if (result.verdict != Verdict::Pass && result.verdict != Verdict::Fail) {
        if (error != nullptr)
            *error =
                TrFormat(Tr("%s: a unit that was not judged (%s) is not counted in the day log"),
                         path.c_str(), VerdictId(result.verdict));
        return false;
    }
    if (const int e = CreateWithHeader(path); e != 0)
        return fail(e);
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    int e = WriteAll(fd, LogLine(result));
    if (e == 0 && fsync(fd) != 0)
        e = errno;
    if (close(fd) != 0 && e == 0)
        e = errno;
    return e == 0 || fail(e);
}

bool IsDayLogDay(const std::string &text)
{
    static const std::regex pattern(R"((\d{4})-(\d{2})-(\d{2}))");
    std::smatch m;
    if (!std::regex_match(text, m, pattern))
        return false;
    const std::chrono::year_month_day day{std::chrono::year(std::stoi(m[1])),
                                          std::chrono::month(std::stoul(m[2])),
                                          std::chrono::day(std::stoul(m[3]))};
    return day.ok();
}

YieldSummary ReadYield(const std::string &folder, const std::string &day)
{
    YieldSummary y;
    int error = 0;
    std::vector<std::string> names = DayLogNames(folder, &error);
    if (error != 0) {
        y.problems.push_back(folder + ": " +
                             TrFormat(Tr("cannot be read: %s"), std::strerror(error)));
        return y;
    }
    if (!day.empty())
        std::erase_if(names, [&](const std::string &n) { return n != "day-" + day + ".csv"; });
    std::map<std::string, int> failures;
    for (const std::string &name : names)
        ReadOne(folder + "/" + name, name, y, failures);
    for (const auto &[name, count] : failures)
        y.failingSteps.push_back({name, count});
    std::stable_sort(y.failingSteps.begin(), y.failingSteps.end(),
                     [](const YieldSummary::FailingStep &a, const YieldSummary::FailingStep &b) {
                         return a.failures > b.failures;
                     });
    return y;
}
