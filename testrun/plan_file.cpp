// SPDX-License-Identifier: GPL-3.0-or-later
// The plan's file as a whole: the TOML text, the [plan], [chip] and [receiver] tables, the
// list of steps (plan_steps.cpp), the names they must not share. docs/test-plans.md.
#include "testrun/plan_file.h"

#include "testrun/control_fields.h"
#include "testrun/plan_steps.h"
#include "testrun/plan_table.h"
#include "testrun/serial_rules.h"
#include "testrun/sha256_hex.h"
#include "text/printable_text.h"
#include "text/words.h"
#include "tuner/chip_address.h"
#include "tuner/chip_fields.h"
#include "tuner/receiver.h"
#include "tuner/tuner_bytes.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

using namespace std::string_view_literals;

// A plan is a page or two of text; anything this big is some other file given by mistake.
constexpr std::size_t MaxPlanBytes = 1 << 20;
// The lock polls are bounded by a step's lock_ms, which must be longer than both together
// (plan_steps.cpp); each alone can be no longer than the longest limit.
constexpr std::int64_t MaxSettleOrPollMs = MaxLockMs;
// A plan's lines are short. toml++ goes one level deeper, recursively, for each segment of a
// dotted key, and a line of some hundred thousand segments overflows its stack (a table header
// and a key under it, each within the limit, stay some 4000 levels deep, far from that).
// Arrays and inline tables stop at TOML_MAX_NESTED_VALUES (256) levels, and a key cannot span
// lines.
constexpr std::size_t MaxLineCharacters = 4096;

// A plan's band: one of the table's, or the automatic choice.
constexpr std::string_view AutoBand[] = {"auto"};

// The plan's words are lower case: "low".
std::string Lower(std::string_view word)
{
    std::string out(word);
    for (char &ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

constexpr std::array TopKeys{"plan"sv, "chip"sv, "receiver"sv, "step"sv};
constexpr std::array PlanKeys{"name"sv, "description"sv, "serial_pattern"sv, "serial_example"sv};
constexpr std::array ChipKeys{"address"sv};
constexpr std::array ReceiverKeys{"if_khz"sv,  "low_max_khz"sv,    "mid_max_khz"sv,
                                  "band"sv,    "charge_pump_ua"sv, "test_bits"sv,
                                  "booster"sv, "settle_ms"sv,      "poll_ms"sv};

// [name] when the file has it; it must be a table.
const toml::table *SubTable(const PlanTable &top, std::string_view key)
{
    const toml::node *n = top.Node(key);
    if (n == nullptr)
        return nullptr;
    if (!n->is_table()) {
        const std::string k(key);
        top.Fail(PlaceOf(*n),
                 TrFormat(Tr("%s must be a table, written [%s]"), k.c_str(), k.c_str()));
    }
    return n->as_table();
}

void ReadPlanTable(const toml::table &table, TestPlan &plan)
{
    PlanTable p(table, "[plan]");
    p.CheckKeys(PlanKeys);
    plan.name = p.RequiredName("name");
    plan.description = p.String("description").value_or("");
    plan.serialPattern = p.String("serial_pattern").value_or("");
    if (!plan.serialPattern.empty()) {
        const std::string problem = RegexProblem(plan.serialPattern);
        if (!problem.empty())
            p.Fail(p.PlaceOfKey("serial_pattern"),
                   TrFormat(Tr("serial_pattern is not a regular expression: %s"), problem.c_str()));
    }
    // An example that the plan's own pattern refuses is a typo in one of the two: found now,
    // not when the first unit's serial is refused on the line.
    plan.serialExample = p.String("serial_example").value_or("");
    if (p.Has("serial_example"))
        if (const std::string why = CheckSerial(plan, plan.serialExample); !why.empty())
            p.Fail(p.PlaceOfKey("serial_example"),
                   TrFormat(Tr("serial_example is not a serial this plan takes: %s"), why.c_str()));
}

void ReadChipTable(const toml::table &table, TestPlan &plan)
{
    PlanTable c(table, "[chip]");
    c.CheckKeys(ChipKeys);
    const auto address = c.Integer("address", INT64_MIN, INT64_MAX);
    if (!address)
        return;
    const auto ab = ChipAddressByte(*address);
    if (!ab) {
        // In hex as it is usually written, unless it is negative.
        const std::string text = *address >= 0
                                     ? TrFormat("0x%llX", static_cast<unsigned long long>(*address))
                                     : std::to_string(*address);
        c.Fail(c.PlaceOfKey("address"),
               TrFormat(Tr("address = %s is not the chip's address: 0x60 to 0x63 (7-bit) or "
                           "0xC0, 0xC2, 0xC4, 0xC6 (the write address byte)"),
                        text.c_str()));
    }
    plan.ab = *ab;
}

void ReadReceiverTable(const toml::table &table, TestPlan &plan)
{
    PlanTable r(table, "[receiver]");
    r.CheckKeys(ReceiverKeys);
    ReceiverSettings &s = plan.receiver;
    // The receiver page's edits: five digits for the IF, six for the limits.
    s.ifKHz =
        static_cast<std::int32_t>(r.Integer("if_khz", 0, MaxIfEditKHz).value_or(DefaultIfKHz));
    s.lowMaxKHz = static_cast<std::int32_t>(
        r.Integer("low_max_khz", 0, MaxFrequencyEditKHz).value_or(DefaultLowMaxKHz));
    s.midMaxKHz = static_cast<std::int32_t>(
        r.Integer("mid_max_khz", 0, MaxFrequencyEditKHz).value_or(DefaultMidMaxKHz));
    // Limits in any order, as the panel takes them: the band tests decide (tuner/receiver.h).
    if (auto band = r.String("band")) {
        const ChipFieldTable &chip = ChipFields();
        if (const auto b = WordIndex(chip.bands, *band))
            s.forcedBand = *b;
        else if (!WordIndex(AutoBand, *band))
            r.Fail(r.PlaceOfKey("band"),
                   TrFormat(Tr("band = \"%s\" is not a band: auto, %s, %s or %s"), band->c_str(),
                            Lower(chip.bands[0]).c_str(), Lower(chip.bands[1]).c_str(),
                            Lower(chip.bands[2]).c_str()));
    }
    // The control byte as tuner-cli makes it for tune and sweep: the main page's fields, the
    // step forced to 50 kHz by the receiver.
    MainPageFields c;
    ReadControlFields(r, c);
    s.cb = c.MakeCB().CB;
    plan.settle =
        std::chrono::milliseconds(r.Integer("settle_ms", 0, MaxSettleOrPollMs).value_or(0));
    plan.poll = std::chrono::milliseconds(r.Integer("poll_ms", 0, MaxSettleOrPollMs).value_or(0));
}

void ReadSteps(const PlanTable &top, TestPlan &plan)
{
    const toml::node *n = top.Node("step");
    if (n == nullptr)
        Refuse({}, Tr("the plan has no steps: add at least one [[step]] table"));
    const toml::array *steps = n->as_array();
    if (steps == nullptr)
        top.Fail(PlaceOf(*n), Tr("steps are tables written [[step]], each with its name and type"));
    if (steps->empty())
        Refuse({}, Tr("the plan has no steps: add at least one [[step]] table"));
    std::map<std::string, int> lines; // name -> the line of its first use
    for (std::size_t i = 0; i < steps->size(); ++i) {
        PlanStep step = ReadStep(*steps->get(i), i + 1, plan);
        const PlanPlace name = PlanTable(*steps->get(i)->as_table(), {}).PlaceOfKey("name");
        const auto [first, fresh] = lines.emplace(step.name, name.line);
        if (!fresh)
            Refuse(name, TrFormat(Tr("step \"%s\": the name is already used by the step at "
                                     "line %d; reports tell steps apart by their names"),
                                  step.name.c_str(), first->second));
        plan.steps.push_back(std::move(step));
    }
}

TestPlan ReadPlan(const toml::table &root)
{
    PlanTable top(root, {});
    top.CheckKeys(TopKeys, [&](std::string_view key) {
        const std::string k(key);
        return root.get(key)->is_table() ? TrFormat(Tr("unknown table [%s]"), k.c_str())
                                         : TrFormat(Tr("unknown key \"%s\""), k.c_str());
    });
    TestPlan plan;
    const toml::table *planTable = SubTable(top, "plan");
    if (planTable == nullptr)
        Refuse({}, Tr("the file has no [plan] table: a plan has at least its name"));
    ReadPlanTable(*planTable, plan);
    if (const toml::table *chip = SubTable(top, "chip"))
        ReadChipTable(*chip, plan);
    if (const toml::table *receiver = SubTable(top, "receiver"))
        ReadReceiverTable(*receiver, plan);
    ReadSteps(top, plan);
    return plan;
}

// Before toml++ sees the text. Characters, as an editor counts them: the bytes that do not
// continue a UTF-8 sequence.
void RefuseLongLines(const std::string &text)
{
    int line = 1;
    std::size_t characters = 0;
    for (const char c : text) {
        if (c == '\n') {
            ++line;
            characters = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 &&
                   ++characters > MaxLineCharacters) {
            Refuse({line, 1}, TrFormat(Tr("line longer than %zu characters: a test plan's lines "
                                          "are far shorter"),
                                       MaxLineCharacters));
        }
    }
}

} // namespace

std::string PlanError::Text() const
{
    // The message is printable already; a file name can hold anything.
    const std::string file = PrintableUtf8(path);
    return place.line > 0 ? file + ":" + std::to_string(place.line) + ":" +
                                std::to_string(place.column) + ": " + message
                          : file + ": " + message;
}

PlanReading ReadPlanText(const std::string &text, const std::string &path)
{
    try {
        RefuseLongLines(text);
        toml::table root;
        try {
            root = toml::parse(std::string_view(text), std::string_view(path));
        } catch (const toml::parse_error &e) {
            // toml++'s own words, in English: they name TOML's rules, which are English too.
            Refuse(PlaceOf(e.source()),
                   TrFormat(Tr("TOML syntax error: %s"), std::string(e.description()).c_str()));
        }
        TestPlan plan = ReadPlan(root);
        plan.path = path;
        plan.sha256 = Sha256Hex(text);
        plan.text = text;
        return {std::move(plan), {}};
    } catch (const PlanRefusal &r) {
        // Keys, values and toml++'s words quote the file, which can hold anything: an escape
        // sequence must not reach the terminal or the window that shows the message.
        return {std::nullopt, {path, r.place, PrintableUtf8(r.message)}};
    }
}

PlanReading ReadPlanFile(const std::string &path)
{
    const auto cannot = [&](int error) {
        return PlanReading{
            std::nullopt,
            {path, {}, TrFormat(Tr("cannot read the file: %s"), std::strerror(error))}};
    };
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file(std::fopen(path.c_str(), "rb"),
                                                          std::fclose);
    if (!file)
        return cannot(errno);
    std::string text;
    char buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        text.append(buffer, got);
        if (text.size() > MaxPlanBytes)
            return {std::nullopt,
                    {path, {}, Tr("the file is larger than 1 MiB: it is not a test plan")}};
    }
    if (std::ferror(file.get()))
        return cannot(errno);
    return ReadPlanText(text, path);
}
