// SPDX-License-Identifier: GPL-3.0-or-later
#include "backend/backend_options.h"

#include "backend/connection_kinds.h"
#include "text/words.h"

#include <algorithm>
#include <optional>
#include <set>

namespace {

constexpr std::string_view TraceName = "trace";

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

// The kind whose own option `name` is, and the option; none when it is no kind's.
struct KindsOption
{
    const ConnectionKind *kind = nullptr;
    const KindOption *option = nullptr;
};

KindsOption FindKindsOption(std::string_view name)
{
    for (const ConnectionKind &k : ConnectionKinds())
        for (const KindOption &o : k.options)
            if (o.name == name)
                return {&k, &o};
    return {};
}

} // namespace

std::vector<BackendOptionRow> BackendOptionRows()
{
    // The table's help lines are string literals: data() ends with their NUL.
    std::vector<BackendOptionRow> rows;
    for (const ConnectionKind &k : ConnectionKinds())
        rows.push_back({k.word, 0, k.valueName, Tr(k.help.data())});
    for (const ConnectionKind &k : ConnectionKinds())
        for (const KindOption &o : k.options)
            rows.push_back({o.name, o.shortName, o.valueName, Tr(o.help.data())});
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
    std::vector<KindsOption> given; // each kind's own options, in the order given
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
        const KindsOption own = FindKindsOption(n.row->name);
        if (!(own.option && own.option->repeatable) && !seen.insert(n.row->name).second) {
            r.error = TrFormat(Tr("option %s is given twice"), option.c_str());
            r.problem = BackendOptionsParse::Problem::Twice;
            r.option = option;
            return r;
        }
        if (own.option) {
            r.error = own.option->take(request, n.value.value_or(""));
            if (!r.error.empty())
                return r;
            given.push_back(own);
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
    // A kind's own options go with that kind only; then their values together.
    for (const KindsOption &own : given)
        if (!(r.options.connectionGiven && request.kind == own.kind->kind)) {
            r.error = Tr(own.option->withoutKind.data());
            r.problem = BackendOptionsParse::Problem::WithoutItsKind;
            r.option = "--" + std::string(own.option->name);
            return r;
        }
    for (const KindsOption &own : given)
        if (own.option->check)
            if (r.error = own.option->check(request); !r.error.empty())
                return r;
    return r;
}
