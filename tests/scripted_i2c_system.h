// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bus/i2c_system.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

// An I2cSystem whose answers the test scripts and which writes down every call, with what the
// kernel would have read from its arguments, byte by byte:
//   "open /dev/i2c-3", "close", "I2C_FUNCS", "I2C_SLAVE 0x61", "I2C_SLAVE_FORCE 0x61",
//   "I2C_RDWR addr=0x61 flags=0x0000 len=4 buf=0A C8 80 01",
//   "I2C_SMBUS read_write=0 command=0x0A size=8 block=03 C8 80 01".
class ScriptedI2cSystem : public I2cSystem
{
public:
    // What the kernel answers. A queue gives one errno per call, then 0 once it is empty.
    std::map<std::string, std::deque<int>> openErrors; // by path
    unsigned long functionality = I2C_FUNC_I2C;
    std::deque<int> functionalityErrors;
    std::deque<int> transferErrors; // I2C_RDWR and I2C_SMBUS alike
    std::deque<int> slaveErrors;
    std::deque<int> slaveForceErrors;
    std::uint8_t answer = 0x5A;                // what a successful one-byte read returns
    std::set<std::string> missing;             // paths that Exists() does not find
    std::map<std::string, std::string> groups; // OwnerGroup() by path

    // What was asked.
    std::vector<std::string> calls;
    int openDescriptors = 0;

    int Open(const std::string &path, int, int &fd) override
    {
        calls.push_back("open " + path);
        if (const int error = Next(openErrors[path]))
            return error;
        fd = 3 + openDescriptors++;
        return 0;
    }

    void Close(int) override
    {
        calls.push_back("close");
        --openDescriptors;
    }

    int Functionality(int, unsigned long &funcs) override
    {
        calls.push_back("I2C_FUNCS");
        if (const int error = Next(functionalityErrors))
            return error;
        funcs = functionality;
        return 0;
    }

    int ReadWrite(int, i2c_rdwr_ioctl_data &transfer) override
    {
        for (unsigned i = 0; i < transfer.nmsgs; ++i) {
            const i2c_msg &m = transfer.msgs[i];
            std::string line = "I2C_RDWR addr=" + Hex(m.addr, 2) + " flags=" + Hex(m.flags, 4) +
                               " len=" + std::to_string(m.len);
            if (!(m.flags & I2C_M_RD))
                line += " buf=" + Bytes(m.buf, m.len);
            calls.push_back(line);
        }
        if (const int error = Next(transferErrors))
            return error;
        for (unsigned i = 0; i < transfer.nmsgs; ++i) {
            if (transfer.msgs[i].flags & I2C_M_RD)
                std::fill_n(transfer.msgs[i].buf, transfer.msgs[i].len, answer);
        }
        return 0;
    }

    int SetSlave(int, std::uint16_t address) override
    {
        calls.push_back("I2C_SLAVE " + Hex(address, 2));
        return Next(slaveErrors);
    }

    int SetSlaveForce(int, std::uint16_t address) override
    {
        calls.push_back("I2C_SLAVE_FORCE " + Hex(address, 2));
        return Next(slaveForceErrors);
    }

    int Smbus(int, i2c_smbus_ioctl_data &transfer) override
    {
        std::string line = "I2C_SMBUS read_write=" + std::to_string(transfer.read_write) +
                           " command=" + Hex(transfer.command, 2) +
                           " size=" + std::to_string(transfer.size);
        if (transfer.data == nullptr)
            line += " data=none";
        else if (transfer.size == I2C_SMBUS_I2C_BLOCK_DATA && transfer.read_write == 0)
            line += " block=" + Bytes(transfer.data->block, transfer.data->block[0] + 1u);
        else
            line += " data=given";
        calls.push_back(line);
        if (const int error = Next(transferErrors))
            return error;
        if (transfer.read_write == I2C_SMBUS_READ && transfer.data)
            transfer.data->byte = answer;
        return 0;
    }

    bool Exists(const std::string &path) override { return missing.count(path) == 0; }

    std::optional<std::string> OwnerGroup(const std::string &path) override
    {
        const auto it = groups.find(path);
        if (it == groups.end())
            return std::nullopt;
        return it->second;
    }

private:
    static int Next(std::deque<int> &errors)
    {
        if (errors.empty())
            return 0;
        const int error = errors.front();
        errors.pop_front();
        return error;
    }

    static std::string Hex(unsigned value, int digits)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%0*X", digits, value);
        return text;
    }

    static std::string Bytes(const std::uint8_t *bytes, unsigned count)
    {
        std::string text;
        for (unsigned i = 0; i < count; ++i) {
            char byte[4];
            std::snprintf(byte, sizeof byte, "%02X", bytes[i]);
            text += (i ? " " : "") + std::string(byte);
        }
        return text;
    }
};
