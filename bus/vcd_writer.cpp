// SPDX-License-Identifier: GPL-3.0-or-later
#include "bus/vcd_writer.h"

#include "bus/trace_fault_text.h"

#include <algorithm>
#include <cerrno>
#include <utility>

namespace {

// Short printable identifiers, one per wire.
std::string WireId(std::size_t wire) { return std::string(1, static_cast<char>('!' + wire)); }

} // namespace

VcdWriter::VcdWriter(const std::string &path, const std::string &scope,
                     std::vector<std::string> wireNames, const std::vector<bool> &initialLevels,
                     const std::string &comment)
    : path_(path), names_(std::move(wireNames)), levels_(initialLevels)
{
    levels_.resize(names_.size(), true);
    errno = 0;
    file_ = std::fopen(path.c_str(), "we"); // close-on-exec: nothing we start inherits it
    if (file_ == nullptr) {
        Fail(true, errno);
        return;
    }
    start_ = std::chrono::steady_clock::now();
    WriteHeader(scope, comment);
}

VcdWriter::~VcdWriter()
{
    if (file_ == nullptr)
        return;
    WriteEndStamp();
    std::fclose(file_); // nobody is left to hear about a failure here
}

long long VcdWriter::Now() const
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start_)
        .count();
}

void VcdWriter::WriteHeader(const std::string &scope, const std::string &comment)
{
    if (!comment.empty())
        CheckWrite(std::fprintf(file_, "$comment %s $end\n", comment.c_str()));
    CheckWrite(std::fprintf(file_, "$timescale 1 us $end\n$scope module %s $end\n", scope.c_str()));
    for (std::size_t w = 0; w < names_.size() && file_ != nullptr; ++w)
        CheckWrite(
            std::fprintf(file_, "$var wire 1 %s %s $end\n", WireId(w).c_str(), names_[w].c_str()));
    if (file_ == nullptr)
        return;
    CheckWrite(std::fputs("$upscope $end\n$enddefinitions $end\n#0\n", file_));
    for (std::size_t w = 0; w < names_.size() && file_ != nullptr; ++w)
        CheckWrite(std::fprintf(file_, "%d%s\n", levels_[w] ? 1 : 0, WireId(w).c_str()));
    last_ = 0;
    endStampWritten_ = false;
    Flush();
}

void VcdWriter::Change(int wire, bool level, long long atMicroseconds)
{
    const auto w = static_cast<std::size_t>(wire);
    if (file_ == nullptr || levels_[w] == level)
        return;
    const bool stop = wire == Sda && level && levels_[Scl];
    levels_[w] = level;

    last_ = std::max(atMicroseconds, last_ + 1);
    CheckWrite(std::fprintf(file_, "#%lld\n%d%s\n", last_, level ? 1 : 0, WireId(w).c_str()));
    endStampWritten_ = false;

    if (stop && file_ != nullptr) {
        WriteEndStamp();
        Flush();
    }
}

void VcdWriter::WriteEndStamp()
{
    if (file_ == nullptr || endStampWritten_)
        return;
    ++last_;
    CheckWrite(std::fprintf(file_, "#%lld\n", last_));
    endStampWritten_ = true;
}

void VcdWriter::Flush()
{
    if (file_ != nullptr && std::fflush(file_) != 0)
        Fail(false, errno);
}

void VcdWriter::CheckWrite(int result)
{
    if (result < 0)
        Fail(false, errno);
}

void VcdWriter::Fail(bool opening, int err)
{
    if (opening) {
        fault_ = TraceOpenFault(path_, err);
        return;
    }
    fault_ = TraceWriteFault(path_, err);
    std::fclose(file_);
    file_ = nullptr;
}

std::optional<std::string> VcdWriter::TakeFault() { return std::exchange(fault_, std::nullopt); }
