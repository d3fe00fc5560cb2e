// SPDX-License-Identifier: GPL-3.0-or-later
// The unit's files in the report folder: each written whole under its final name or not at
// all, never over an older report, and the day log's line for a judged unit.
#include "report/unit_reports.h"

#include "report/abandoned_files.h"
#include "report/day_log.h"
#include "report/file_name.h"
#include "report/report_text.h"
#include "report/unit_jsonl.h"
#include "report/unit_junit.h"
#include "report/unit_page.h"
#include "report/whole_file.h"
#include "text/words.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const Extensions[] = {".jsonl", ".xml", ".pdf"};

bool Exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The unit's hold on a stem while its three files are written: ".<stem>.claim", made
// exclusively (O_EXCL, which holds on a network share too), removed when they are written.
class StemClaim
{
public:
    StemClaim() = default;
    StemClaim(const StemClaim &) = delete;
    StemClaim &operator=(const StemClaim &) = delete;
    ~StemClaim()
    {
        if (!path_.empty())
            unlink(path_.c_str());
    }
    // The stem, or the stem with "-2", "-3"... when a report of that name is already there or
    // being written: two serials that become the same name in the same second (A/B and A_B),
    // on two stations or two threads at once, each get their whole set. Empty, with *error,
    // when none can be claimed.
    std::string Claim(const std::string &folder, const std::string &stem, int *error)
    {
        for (int n = 1; n < 1000; ++n) {
            const std::string candidate = n == 1 ? stem : stem + "-" + std::to_string(n);
            const std::string claim = folder + "/." + candidate + ".claim";
            const int fd =
                open(claim.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
            if (fd < 0 && errno == EEXIST)
                continue; // another unit is writing this stem now
            if (fd < 0) {
                *error = errno;
                return {};
            }
            close(fd);
            bool free = true;
            for (const char *ext : Extensions)
                free = free && !Exists(folder + "/" + candidate + ext);
            if (free) {
                path_ = claim;
                return candidate;
            }
            unlink(claim.c_str());
        }
        *error = EEXIST;
        return {};
    }

private:
    std::string path_;
};

std::string WriteProblem(const std::string &path, int error)
{
    return TrFormat(Tr("%s: could not write the file: %s"), path.c_str(), std::strerror(error));
}

void AddError(ReportFiles &files, const std::string &error)
{
    files.error += (files.error.empty() ? "" : "\n") + error;
}

} // namespace

std::string ReportStem(const UnitResult &result)
{
    return FileNameSafe(result.serial) + "_" + UtcCompact(result.start);
}

bool WriteUnitPdf(const std::string &path, const UnitResult &result, std::string *error)
{
    const std::size_t slash = path.rfind('/');
    std::string pdf, why;
    if (!UnitPagePdf(result, slash == std::string::npos ? path : path.substr(slash + 1), &pdf,
                     &why)) {
        if (error != nullptr)
            *error = TrFormat(Tr("%s: the page could not be drawn (cairo: %s)"), path.c_str(),
                              why.c_str());
        return false;
    }
    if (const int e = WriteFileWhole(path, pdf, Existing::Replace); e != 0) {
        if (error != nullptr)
            *error = WriteProblem(path, e);
        return false;
    }
    return true;
}

ReportFiles WriteUnitReports(const std::string &folder, const UnitResult &result)
{
    ReportFiles files;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        AddError(files, TrFormat(Tr("%s: the report folder cannot be made: %s"), folder.c_str(),
                                 ec.message().c_str()));
        return files;
    }
    RemoveAbandonedFiles(folder);
    StemClaim claim;
    int claimError = 0;
    const std::string stem = claim.Claim(folder, ReportStem(result), &claimError);
    if (stem.empty()) {
        AddError(files,
                 TrFormat(Tr("%s: no name for the unit's files can be claimed: %s"),
                          (folder + "/" + ReportStem(result)).c_str(), std::strerror(claimError)));
        return files;
    }
    const std::string base = folder + "/" + stem;

    const auto write = [&](const std::string &path, const std::string &bytes) {
        if (const int e = WriteFileWhole(path, bytes, Existing::Keep); e != 0)
            AddError(files, WriteProblem(path, e));
        else
            files.written.push_back(path);
    };
    write(base + ".jsonl", UnitJsonLines(result));
    write(base + ".xml", UnitJUnitXml(result));
    const std::string pdfPath = base + ".pdf";
    std::string pdf, why;
    const std::size_t slash = pdfPath.rfind('/');
    if (UnitPagePdf(result, pdfPath.substr(slash + 1), &pdf, &why))
        write(pdfPath, pdf);
    else
        AddError(files, TrFormat(Tr("%s: the page could not be drawn (cairo: %s)"), pdfPath.c_str(),
                                 why.c_str()));

    // An incomplete run has its own files but is counted in no yield; nor is a unit whose own
    // files could not all be written: the yield would count a unit with no record, and its
    // retest would count it twice.
    const bool judged = result.verdict == Verdict::Pass || result.verdict == Verdict::Fail;
    if (judged && files.error.empty()) {
        std::string error;
        if (AppendDayLog(folder, result, &error))
            files.written.push_back(DayLogPath(folder, result));
        else
            AddError(files, error);
    } else if (judged) {
        AddError(files, Tr("The unit is not counted in the day log: its reports were not all "
                           "written. Test it again."));
    }
    return files;
}
