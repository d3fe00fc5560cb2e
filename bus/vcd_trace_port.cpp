#include "vcd_trace_port.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace {
// Short printable identifiers, one per wire, in Wire order.
constexpr std::array<const char *, 3> WireIds{"C", "D", "O"};
constexpr std::array<const char *, 3> WireNames{"SCL", "SDA", "SDA_OUT"};

std::string Quoted(const std::string &path) { return "«" + path + "»"; }
} // namespace

VcdTracePort::VcdTracePort(Port &inner, const std::string &path) : inner_(inner), path_(path)
{
    errno = 0;
    file_ = std::fopen(path.c_str(), "w");
    if (file_ == nullptr) {
        const int err = errno;
        error_ = "Не удалось открыть файл трассы шины " + Quoted(path_) + ": " +
                 (err != 0 ? std::strerror(err) : "причина неизвестна");
        fault_ = error_; // reported once, like any other fault of the port
        return;
    }
    start_ = std::chrono::steady_clock::now();
    WriteHeader();
}

VcdTracePort::~VcdTracePort()
{
    if (file_ == nullptr)
        return;
    WriteEndStamp();
    std::fclose(file_); // nobody is left to hear about a failure here
}

bool VcdTracePort::IsOpen() const { return file_ != nullptr; }

void VcdTracePort::WriteHeader()
{
    // Reading the registers has no side effects on a parallel port; it gives the lines'
    // levels at the moment the trace starts.
    levels_[Scl] = (inner_.ReadPort(PortData) & SclMask) != 0;
    levels_[SdaOut] = (inner_.ReadPort(PortControl) & SdaOutMask) == 0;
    levels_[Sda] = (inner_.ReadPort(PortStatus) & SdaInMask) != 0;

    CheckWrite(std::fputs("$timescale 1 us $end\n$scope module lpt $end\n", file_));
    for (int w = 0; w < WireCount && file_ != nullptr; ++w)
        CheckWrite(std::fprintf(file_, "$var wire 1 %s %s $end\n", WireIds[w], WireNames[w]));
    if (file_ == nullptr)
        return;
    // sigrok ignores $dumpvars, so the starting levels go in as changes at time zero.
    CheckWrite(std::fputs("$upscope $end\n$enddefinitions $end\n#0\n", file_));
    for (int w = 0; w < WireCount && file_ != nullptr; ++w)
        CheckWrite(std::fprintf(file_, "%d%s\n", levels_[w], WireIds[w]));
    last_ = 0;
    endStampWritten_ = false;
    Flush();
}

std::uint8_t VcdTracePort::ReadPort(std::uint16_t address)
{
    const std::uint8_t v = inner_.ReadPort(address);
    if (address == PortStatus)
        Record(Sda, (v & SdaInMask) != 0);
    else if (address == PortData)
        Record(Scl, (v & SclMask) != 0);
    else if (address == PortControl)
        Record(SdaOut, (v & SdaOutMask) == 0);
    return v;
}

void VcdTracePort::WritePort(std::uint16_t address, std::uint8_t value)
{
    inner_.WritePort(address, value);
    if (file_ == nullptr)
        return; // untraced: the port sees exactly the caller's accesses
    if (address == PortData)
        Record(Scl, (value & SclMask) != 0);
    else if (address == PortControl)
        Record(SdaOut, (value & SdaOutMask) == 0);
    // The chip answers a clock edge on SDA; the status read shows whether it did.
    Record(Sda, (inner_.ReadPort(PortStatus) & SdaInMask) != 0);
}

std::optional<std::string> VcdTracePort::TakeFault()
{
    if (auto f = inner_.TakeFault())
        return f;
    return std::exchange(fault_, std::nullopt);
}

void VcdTracePort::Record(Wire wire, bool level)
{
    if (file_ == nullptr || levels_[wire] == int{level})
        return;
    const bool stop = wire == Sda && level && levels_[Scl] == 1;
    levels_[wire] = level;

    const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start_);
    // With no bus delay several changes fall in one microsecond; keep their order anyway.
    last_ = std::max<long long>(elapsed.count(), last_ + 1);
    CheckWrite(std::fprintf(file_, "#%lld\n%d%s\n", last_, int{level}, WireIds[wire]));
    endStampWritten_ = false;

    if (stop && file_ != nullptr) {
        // Without a timestamp after it the decoder never sees the stop's edge.
        WriteEndStamp();
        Flush();
    }
}

void VcdTracePort::WriteEndStamp()
{
    if (file_ == nullptr || endStampWritten_)
        return;
    ++last_;
    CheckWrite(std::fprintf(file_, "#%lld\n", last_));
    endStampWritten_ = true;
}

void VcdTracePort::Flush()
{
    if (file_ != nullptr && std::fflush(file_) != 0)
        Fail(errno);
}

void VcdTracePort::CheckWrite(int result)
{
    if (result < 0)
        Fail(errno);
}

void VcdTracePort::Fail(int err)
{
    error_ = "Не удалось записать трассу шины в файл " + Quoted(path_) + ": " +
             (err != 0 ? std::strerror(err) : "ошибка записи") + "; запись трассы прекращена";
    fault_ = error_;
    std::fclose(file_);
    file_ = nullptr;
}
