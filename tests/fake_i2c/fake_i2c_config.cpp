// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/fake_i2c/fake_i2c_config.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace {

std::string Env(const char *name)
{
    const char *v = std::getenv(name);
    return v != nullptr ? v : "";
}

// A whole number as strtol reads it (0x61, 97, 0141); -1 when it is not one.
long Number(const std::string &text)
{
    if (text.empty())
        return -1;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0' || v < 0)
        return -1;
    return v;
}

} // namespace

int ErrnoFromText(const std::string &text)
{
    // The codes drivers are seen to give for a missing acknowledge, and a few neighbours.
    static constexpr struct
    {
        std::string_view name;
        int value;
    } Known[] = {{"ENXIO", ENXIO},         {"EREMOTEIO", EREMOTEIO}, {"EIO", EIO},
                 {"ETIMEDOUT", ETIMEDOUT}, {"EAGAIN", EAGAIN},       {"ENODEV", ENODEV},
                 {"EPROTO", EPROTO},       {"EBUSY", EBUSY}};
    for (const auto &k : Known)
        if (text == k.name)
            return k.value;
    const long n = Number(text);
    return n > 0 && n < 4096 ? static_cast<int>(n) : 0;
}

FakeI2cConfig FakeI2cConfig::FromEnvironment()
{
    FakeI2cConfig c;
    c.device = Env("FAKE_I2C_DEVICE");
    c.logPath = Env("FAKE_I2C_LOG");
    c.tracePath = Env("FAKE_I2C_TRACE");

    const std::string mode = Env("FAKE_I2C_MODE");
    if (mode == "smbus")
        c.mode = Mode::SmbusOnly;
    else if (!mode.empty() && mode != "i2c")
        c.problem += " FAKE_I2C_MODE=" + mode + " (i2c or smbus; i2c taken)";

    if (const std::string e = Env("FAKE_I2C_NACK_ERRNO"); !e.empty()) {
        if (const int v = ErrnoFromText(e); v != 0)
            c.nackErrno = v;
        else
            c.problem += " FAKE_I2C_NACK_ERRNO=" + e + " (ENXIO taken)";
    }

    if (const std::string a = Env("FAKE_I2C_CHIP_ADDRESS"); !a.empty()) {
        if (const long v = Number(a); v >= 0 && v <= 0x7F)
            c.chipAddress = static_cast<std::uint8_t>(v);
        else
            c.problem += " FAKE_I2C_CHIP_ADDRESS=" + a + " (7-bit; 0x61 taken)";
    }

    if (const std::string n = Env("FAKE_I2C_LOSE_AFTER"); !n.empty()) {
        c.loseAfter = Number(n);
        if (c.loseAfter < 0)
            c.problem += " FAKE_I2C_LOSE_AFTER=" + n + " (never lost)";
    }
    if (const std::string n = Env("FAKE_I2C_BACK_AFTER_MS"); !n.empty()) {
        c.backAfterMs = Number(n);
        if (c.backAfterMs < 0)
            c.problem += " FAKE_I2C_BACK_AFTER_MS=" + n + " (never back)";
    }
    if (const std::string a = Env("FAKE_I2C_BUSY_ADDRESS"); !a.empty()) {
        if (const long v = Number(a); v >= 0 && v <= 0x7F)
            c.busyAddress = static_cast<int>(v);
        else
            c.problem += " FAKE_I2C_BUSY_ADDRESS=" + a + " (7-bit; none taken)";
    }
    return c;
}
