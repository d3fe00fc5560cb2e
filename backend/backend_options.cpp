// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/backend_options.h"

#include "backend/connection_kinds.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

constexpr std::string_view ForceName = "force";
constexpr std::string_view TraceName = "trace";
constexpr std::string_view SimFaultName = "sim-fault";

std::string ConnectionOptionList()
{
    std::string list;
    const auto kinds = ConnectionKinds();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0)
            list += i + 1 == kinds.size() ? " и " : ", ";
        list += "--" + std::string(kinds[i].word);
    }
    return list;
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
            return "ключ --sim-fault " + e;
        if (comma == std::string::npos)
            return {};
        begin = comma + 1;
    }
}

} // namespace

std::vector<BackendOptionRow> BackendOptionRows()
{
    std::vector<BackendOptionRow> rows;
    for (const ConnectionKind &k : ConnectionKinds())
        rows.push_back({k.word, 0, k.valueName, k.help});
    // i2c-tools' -f: both of what it overrides, the bus and the address a driver holds.
    rows.push_back({ForceName, 'f', "",
                    "использовать шину I2C, даже если это контроллер SMBus компьютера, и адрес, "
                    "даже если его занял драйвер ядра"});
    rows.push_back({SimFaultName, 0, "FAULT",
                    "неисправность модели селектора (только с --simulate): unlock=ОТ-ДО (кГц "
                    "гетеродина), slow=K, adc=N, absent, address=AB, mute-after=N, lose-after=N, "
                    "back-after=MS; несколько через запятую или ключ повторно"});
    rows.push_back(
        {TraceName, 0, "FILE", "записывать линии SCL и SDA в файл VCD (PulseView, sigrok-cli)"});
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
            r.error = "ключ " + option + " не принимает значения";
            r.problem = BackendOptionsParse::Problem::UnwantedValue;
            r.option = option;
            return r;
        }
        if (!n.row->valueName.empty() && !n.value) {
            if (i + 1 >= args.size()) {
                r.error = "после ключа " + option + " нужно значение";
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
            r.error = "ключ " + option + " указан дважды";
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
                r.error = "ключи " + ConnectionOptionList() + " исключают друг друга";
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
        r.error = "ключ --force относится только к шине I2C (--i2c)";
        r.problem = BackendOptionsParse::Problem::ForceWithoutI2c;
        r.option = "--force";
        return r;
    }
    request.force = forceGiven;
    if (request.simulatedFaults.any() &&
        !(r.options.connectionGiven && request.kind == BackendRequest::Kind::Simulated)) {
        r.error = "ключ --sim-fault относится только к модели селектора (--simulate)";
        r.problem = BackendOptionsParse::Problem::SimFaultWithoutSimulate;
        r.option = "--sim-fault";
        return r;
    }
    if (const std::string e = CheckSelectorFaults(request.simulatedFaults); !e.empty())
        r.error = "ключ --sim-fault: " + e;
    return r;
}
