// SPDX-License-Identifier: GPL-3.0-or-later
// The station's day log and the yield read from it. Stations may share one report folder (a
// network share), so a line goes out in one write() on an O_APPEND file, and a new day's file
// is born with its header already in it (written under a temporary name, then linked into
// place), so that no station's line can come before the header.
#include "report/day_log.h"

#include "report/csv_text.h"
#include "report/report_text.h"
#include "text/words.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <regex>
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

// 0, or the errno of the write() that failed; *done: the bytes written. A line goes in one
// write() so that stations sharing the folder never interleave; a short write (a full disk, a
// quota) is finished by more where it can be.
int WriteAll(int fd, const std::string &text, std::size_t *written = nullptr)
{
    std::size_t scratch = 0;
    std::size_t &done = written != nullptr ? *written : scratch;
    done = 0;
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

// Makes the day's file with its header unless something of its name exists (what that is, the
// append finds out); 0 or an errno. The temporary is hidden, as the unit files' are.
int CreateWithHeader(const std::string &folder, const std::string &path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) == 0)
        return 0;
    std::string temp = folder + "/." + path.substr(folder.size() + 1) + ".XXXXXX";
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
            const int created =
                open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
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

// Why a record is not a unit's line, or empty when it is (then *entry holds it).
std::string NotAUnit(const CsvRecord &r, DayLogEntry *entry)
{
    if (!r.complete)
        return Tr("the line is not complete (no line break at its end, or a quote left open)");
    if (!r.wellQuoted)
        return Tr("text after a closing quote");
    if (r.fields.size() != ColumnCount)
        return TrFormat(Tr("%zu fields instead of %zu"), r.fields.size(), ColumnCount);
    const std::string &verdict = r.fields[5];
    if (verdict != "PASS" && verdict != "FAIL")
        return TrFormat(Tr("verdict \"%s\" is neither PASS nor FAIL"),
                        PrintableUtf8(verdict).c_str());
    std::vector<std::string> failed = SplitNames(r.fields[6]);
    if ((verdict == "FAIL") == failed.empty())
        return verdict == "FAIL" ? Tr("a FAIL line names no failed step")
                                 : Tr("a PASS line names failed steps");
    *entry = {r.fields[0], r.fields[1], r.fields[2],      r.fields[3],
              r.fields[4], verdict,     std::move(failed)};
    return {};
}

// Where, after `from` and before `to`, a unit's line starts ("2026-12-14T08:15:02.250Z,"),
// or npos: the next unit's line appended onto a torn one.
std::size_t NextUnitStart(const std::string &text, std::size_t from, std::size_t to)
{
    static const std::regex start(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z,)");
    std::smatch m;
    const auto begin = text.begin() + static_cast<std::ptrdiff_t>(from + 1);
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(to);
    if (from + 1 >= to || !std::regex_search(begin, end, m, start))
        return std::string::npos;
    return from + 1 + static_cast<std::size_t>(m.position(0));
}

void ReadOne(const std::string &path, const std::string &name, YieldSummary &y,
             std::map<std::string, int> &failures)
{
    const auto refuse = [&](const std::string &why, const char *where = ": ") {
        y.problems.push_back(name + where + why);
    };
    // Not through a link, as the stations write it.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (fd < 0 && errno != ELOOP)
        return refuse(TrFormat(Tr("cannot be read: %s"), std::strerror(errno)));
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        return refuse(Tr("not a regular file (a link, a folder or a device): not read"));
    }
    std::string text;
    char buf[65536];
    ssize_t n = 0;
    while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            text.append(buf, static_cast<std::size_t>(n));
    const int readError = n < 0 ? errno : 0;
    close(fd);
    if (readError != 0)
        return refuse(TrFormat(Tr("cannot be read: %s"), std::strerror(readError)));

    std::size_t length = 0;
    const CsvRecord header = ParseCsvRecord(text, &length);
    std::string headerText;
    for (const std::string &f : header.fields)
        headerText += (headerText.empty() ? "" : ",") + f;
    if (text.empty() || headerText != Header || !header.complete)
        return refuse(Tr("not the day log's header line: the file is not read"), ":1: ");
    y.files.push_back(path);

    const auto count = [&](DayLogEntry entry) {
        ++y.tested;
        ++(entry.verdict == "PASS" ? y.passed : y.failed);
        for (const std::string &step : entry.failedSteps)
            ++failures[step];
        y.units.push_back(std::move(entry));
    };
    const auto lines = [&](std::size_t from, std::size_t to) {
        return static_cast<int>(std::count(text.begin() + static_cast<std::ptrdiff_t>(from),
                                           text.begin() + static_cast<std::ptrdiff_t>(to), '\n'));
    };
    // Record by record; a damaged one is named and reading goes on at the next line, so that
    // one torn line (a quote left open, the next unit's line appended onto it) costs no
    // neighbour its count.
    int line = 2;
    for (std::size_t pos = length; pos < text.size();) {
        const std::size_t lineEnd = std::min(text.find('\n', pos), text.size() - 1) + 1;
        const CsvRecord record = ParseCsvRecord(std::string_view(text).substr(pos), &length);
        DayLogEntry entry;
        const std::string why = NotAUnit(record, &entry);
        if (why.empty()) {
            count(std::move(entry));
            line += lines(pos, pos + length);
            pos += length;
            continue;
        }
        const std::size_t next = NextUnitStart(text, pos, lineEnd);
        if (next != std::string::npos) {
            const CsvRecord after = ParseCsvRecord(std::string_view(text).substr(next), &length);
            if (NotAUnit(after, &entry).empty()) {
                y.problems.push_back(
                    name + ":" + std::to_string(line) + ": " +
                    Tr("part of a line cut short (a full disk?) before the next unit's line, "
                       "which is counted"));
                count(std::move(entry));
                line += lines(pos, next + length);
                pos = next + length;
                continue;
            }
        }
        y.problems.push_back(name + ":" + std::to_string(line) + ": " + why);
        line += lines(pos, lineEnd);
        pos = lineEnd;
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
    if (const int e = CreateWithHeader(folder, path); e != 0)
        return fail(e);
    // Not through a link: a folder that stations share could have one planted at the name,
    // pointing at a file the station may write and should not. Nor into a device or a pipe.
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (fd < 0 && errno != ELOOP)
        return fail(errno);
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            close(fd);
        if (error != nullptr)
            *error = TrFormat(Tr("%s: not a regular file (a link, a folder or a device): the "
                                 "unit's line is not added"),
                              path.c_str());
        return false;
    }
    // A line an earlier write left torn (a full disk, a size limit, a crash) would swallow this
    // one: it then starts on a line of its own, in the same write.
    std::string line = LogLine(result);
    char last = '\n';
    if (st.st_size > 0 && pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n')
        line.insert(0, "\n");
    std::size_t written = 0;
    int e = WriteAll(fd, line, &written);
    if (e != 0 && written > 0) {
        // Part of the line went in: cut it back where that is safe, i.e. nothing was
        // appended after it. Otherwise the next unit's line starts on a line of its own.
        const off_t end = lseek(fd, 0, SEEK_CUR);
        if (end >= static_cast<off_t>(written) && fstat(fd, &st) == 0 && st.st_size == end)
            (void)ftruncate(fd, end - static_cast<off_t>(written));
    }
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
