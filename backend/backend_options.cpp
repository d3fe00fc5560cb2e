// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/backend_options.h"

#include "backend/connection_kinds.h"
#include "text/words.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

constexpr std::string_view ForceName = "force";
constexpr std::string_view TraceName = "trace";
constexpr std::string_view SimFaultName = "sim-fault";

std::string ConnectionOptionList()
{
    std::string head;
    const auto kinds = ConnectionKinds();
    for (std::size_t i = 0; i + 1 < kinds.size(); ++i)
        head += (i == 0 ? "--" : ", --") + std::string(kinds[i].word);
    const std::string last = "--" + std::string(kinds.back().word);
    return head.empty() ? last : TrFormat(Tr("%s and %s"), head.c_str(), last.c_str());
}

// The row an argument names ("--port", "--port=x", "-f"), and the value given with '='.
struct Named
{
    const BackendOptionRow *row = nullptr;
    std::optional<std::string> value;
};

Named Find(const std::vector<BackendOptionRow> &rows, const std::string &arg)
{
    Named n;
    if (arg.size() == 2 && arg[0] == '-' && arg[1] != '-') {
        for (const BackendOptionRow &r : rows)
            if (r.shortName == arg[1])
                n.row = &r;
        return n;
    }
    if (arg.rfind("--", 0) != 0)
        return n;
    std::string name = arg.substr(2);
    if (const auto eq = name.find('='); eq != std::string::npos) {
        n.value = name.substr(eq + 1);
        name.resize(eq);
    }
    for (const BackendOptionRow &r : rows)
        if (r.name == name)
            n.row = &r;
    return n;
}

// One --sim-fault's value: fault descriptions separated by commas.
std::string TakeFaults(const std::string &value, SelectorFaults &faults)
{
    std::size_t begin = 0;
    while (true) {
        const std::size_t comma = value.find(',', begin);
        const std::string_view one = std::string_view(value).substr(
            begin, comma == std::string::npos ? comma : comma - begin);
        if (const std::string e = AddSelectorFault(faults, one); !e.empty())
            return TrFormat(Tr("option --sim-fault %s"), e.c_str());
        if (comma == std::string::npos)
            return {};
        begin = comma + 1;
    }
}

} // namespace

std::vector<BackendOptionRow> BackendOptionRows()
{
    // The table's help lines are string literals: data() ends with their NUL.
    std::vector<BackendOptionRow> rows;
    for (const ConnectionKind &k : ConnectionKinds())
        rows.push_back({k.word, 0, k.valueName, Tr(k.help.data())});
    // i2c-tools' -f: both of what it overrides, the bus and the address a driver holds.
    rows.push_back({ForceName, 'f', "",
                    Tr("use the I2C bus even when it is the computer's SMBus controller, and the "
                       "address even when a kernel driver holds it")});
    rows.push_back(
        {SimFaultName, 0, "FAULT",
         Tr("a fault of the selector model (with --simulate only): unlock=FROM-TO "
            "(oscillator, kHz), slow=K, adc=N, absent, address=AB, mute-after=N, "
            "lose-after=N, back-after=MS, stall=MS@N, repower=MS; several comma-separated or "
            "the option again")});
    rows.push_back({TraceName, 0, "FILE",
                    Tr("record the SCL and SDA lines into a VCD file (PulseView, sigrok-cli)")});
    return rows;
}

BackendOptionsParse TakeBackendOptions(const std::vector<std::string> &args)
{
    const std::vector<BackendOptionRow> rows = BackendOptionRows();
    BackendOptionsParse r;
    BackendRequest &request = r.options.request;
    std::set<std::string_view> seen;
    bool forceGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--") {
            r.rest.insert(r.rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        Named n = Find(rows, arg);
        if (!n.row) {
            r.rest.push_back(arg);
            continue;
        }
        const std::string option = "--" + std::string(n.row->name);
        if (n.row->valueName.empty() && n.value) {
            r.error = TrFormat(Tr("option %s takes no value"), option.c_str());
            r.problem = BackendOptionsParse::Problem::UnwantedValue;
            r.option = option;
            return r;
        }
        if (!n.row->valueName.empty() && !n.value) {
            if (i + 1 >= args.size()) {
                r.error = TrFormat(Tr("option %s needs a value"), option.c_str());
                r.problem = BackendOptionsParse::Problem::NoValue;
                r.option = option;
                return r;
            }
            n.value = args[++i];
        }
        if (n.row->name == SimFaultName) {
            r.error = TakeFaults(*n.value, request.simulatedFaults);
            if (!r.error.empty())
                return r;
            continue;
        }
        if (!seen.insert(n.row->name).second) {
            r.error = TrFormat(Tr("option %s is given twice"), option.c_str());
            r.problem = BackendOptionsParse::Problem::Twice;
            r.option = option;
            return r;
        }
        if (n.row->name == ForceName) {
            forceGiven = true;
        } else if (n.row->name == TraceName) {
            request.tracePath = *n.value;
        } else {
            if (r.options.connectionGiven) {
                r.error =
                    TrFormat(Tr("options %s exclude each other"), ConnectionOptionList().c_str());
                r.problem = BackendOptionsParse::Problem::Exclusive;
                r.option = option;
                return r;
            }
            r.options.connectionGiven = true;
            request.kind = KindRowByWord(n.row->name)->kind;
            request.device = n.value.value_or("");
        }
    }
    if (forceGiven && !(r.options.connectionGiven && request.kind == BackendRequest::Kind::I2c)) {
        r.error = Tr("option --force applies to an I2C bus only (--i2c)");
        r.problem = BackendOptionsParse::Problem::ForceWithoutI2c;
        r.option = "--force";
        return r;
    }
    request.force = forceGiven;
    if (request.simulatedFaults.any() &&
        !(r.options.connectionGiven && request.kind == BackendRequest::Kind::Simulated)) {
        r.error = Tr("option --sim-fault applies to the simulated selector only (--simulate)");
        r.problem = BackendOptionsParse::Problem::SimFaultWithoutSimulate;
        r.option = "--sim-fault";
        return r;
    }
    if (const std::string e = CheckSelectorFaults(request.simulatedFaults); !e.empty())
        r.error = TrFormat(Tr("option --sim-fault: %s"), e.c_str());
    return r;
}
