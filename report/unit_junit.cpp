// SPDX-License-Identifier: GPL-3.0-or-later
// The run as JUnit XML, for the CI dashboards and test-management tools that read it
// (docs/test-reports.md): the unit a <testsuite> named by its serial, each step a <testcase>.
// The words around the values are English, as the keys are; the values (measured, limit, the
// runner's messages) are as the runner wrote them.
#include "report/unit_junit.h"

#include "report/report_text.h"
#include "report/step_numbers.h"
#include "text/hex_text.h"
#include "text/xml_text.h"

#include <cstdio>

namespace {

std::string Attr(const char *name, const std::string &value)
{
    return std::string(" ") + name + "=\"" + XmlAttribute(value) + "\"";
}

std::string Property(const char *name, const std::string &value)
{
    return "      <property" + Attr("name", name) + Attr("value", value) + "/>\n";
}

std::string Joined(const std::string &a, const std::string &b)
{
    return a.empty() ? b : b.empty() ? a : a + ": " + b;
}

std::string StepTime(const StepResult &s)
{
    return TimeSet(s.start) && TimeSet(s.end) ? Seconds(s.start, s.end) : "0.000";
}

std::string TestCase(const UnitResult &r, const StepResult &s)
{
    std::string out = "    <testcase" + Attr("classname", r.planName) + Attr("name", s.name) +
                      Attr("time", StepTime(s));
    if (s.verdict == Verdict::Pass && s.adapterError.empty())
        return out + "/>\n";
    switch (s.verdict) {
    case Verdict::Pass:
        out += ">\n";
        break;
    case Verdict::Fail: {
        const std::string message = "measured " +
                                    (s.measured.empty() ? std::string("nothing") : s.measured) +
                                    ", limit " + (s.limit.empty() ? std::string("none") : s.limit);
        out += ">\n      <failure" + Attr("message", message) + Attr("type", "FAIL") + ">" +
               (s.message.empty() ? "" : XmlText(s.message) + "\n") + XmlText(message) +
               "</failure>\n";
        break;
    }
    case Verdict::Incomplete: {
        // An <error>, not a <skipped>: CI servers count a suite with neither <failure> nor
        // <error> as passed, and a unit that could not be judged has not passed.
        const std::string why = s.message.empty() ? r.stopReason : s.message;
        out += ">\n      <error" + Attr("message", Joined("incomplete", why)) +
               Attr("type", "INCOMPLETE") + ">" +
               XmlText(r.stopReason.empty() ? why : r.stopReason) + "</error>\n";
        break;
    }
    case Verdict::NotRun:
        out += ">\n      <skipped" + Attr("message", Joined("not run", r.stopReason)) + "/>\n";
        break;
    }
    // The schema CI servers read has no properties on a testcase: the adapter's own words go
    // to the step's standard error, where Jenkins and GitLab show them beside the step.
    if (!s.adapterError.empty())
        out +=
            "      <system-err>" + XmlText("adapter error: " + s.adapterError) + "</system-err>\n";
    return out + "    </testcase>\n";
}

struct Counts
{
    std::size_t tests = 0, failures = 0, errors = 0, skipped = 0;
};

Counts Count(const UnitResult &r)
{
    Counts c;
    c.tests = r.steps.size();
    for (const StepResult &s : r.steps) {
        c.failures += s.verdict == Verdict::Fail;
        c.errors += s.verdict == Verdict::Incomplete;
        c.skipped += s.verdict == Verdict::NotRun;
    }
    return c;
}

} // namespace

std::string UnitJUnitXml(const UnitResult &r)
{
    const Counts c = Count(r);
    const std::string time = TimeSet(r.start) && TimeSet(r.end) ? Seconds(r.start, r.end) : "0.000";
    const std::string counts = Attr("tests", std::to_string(c.tests)) +
                               Attr("failures", std::to_string(c.failures)) +
                               Attr("errors", std::to_string(c.errors));
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // <testsuites> has no "skipped" in the schema the Jenkins xUnit plugin validates against.
    out += "<testsuites" + Attr("name", r.planName) + counts + Attr("time", time) + ">\n";
    out += "  <testsuite" + Attr("name", r.serial) + counts +
           Attr("skipped", std::to_string(c.skipped)) + Attr("time", time) +
           Attr("timestamp", UtcIsoSeconds(r.start)) + ">\n";
    out += "    <properties>\n";
    out += Property("serial", r.serial);
    out += Property("operator", r.operatorName);
    out += Property("plan", r.planName);
    out += Property("plan_path", r.planPath);
    out += Property("sha256", r.planSha256);
    out += Property("program", r.program);
    out += Property("connection", r.connection);
    out += Property("address", HexByte(r.ab));
    out += Property("verdict", VerdictId(r.verdict));
    if (!r.stopReason.empty())
        out += Property("stop_reason", r.stopReason);
    out += Property("chip_silent", r.chipSilent ? "true" : "false");
    // A testcase may hold no properties in the schema CI servers read: each step's numbers
    // are the suite's, named by the step's place in the plan ("step2.lock_limit_ms").
    for (std::size_t i = 0; i < r.steps.size(); ++i) {
        const std::string step = "step" + std::to_string(i + 1) + ".";
        for (const auto &numbers : {StepLimitNumbers(r.steps[i]), StepMeasuredNumbers(r.steps[i])})
            for (const StepNumber &n : numbers)
                if (n.value)
                    out += Property((step + n.key).c_str(), StepNumberText(n));
    }
    out += "    </properties>\n";
    for (const StepResult &s : r.steps)
        out += TestCase(r, s);
    out += "  </testsuite>\n</testsuites>\n";
    return out;
}
