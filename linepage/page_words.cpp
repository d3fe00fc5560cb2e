// SPDX-License-Identifier: GPL-3.0-or-later
// The page's words: page.js and index.html write them in English and ask for this table at
// start, so the page speaks the language tuner-cli speaks (the process's locale, po/ru.po).
#include "linepage/page_views.h"
#include "text/words.h"

namespace {

// Marked with TR_NOOP and translated only in PageWords. Each English text is the key the page
// looks its words up by, so a string here must match the page's own text character for character,
// or the page finds no translation for it. Every text the page shows needs an entry in this table.
// The strings are kept in English here so that extraction puts them in the catalogue with the rest
// of the program's words.
const char *const Words[] = {
    TR_NOOP("The server's answer could not be read."),
    TR_NOOP("Database time (UTC):"),
    TR_NOOP("A station silent for more than this many minutes stands out:"),
    TR_NOOP("Units this shift: the last hours:"),
    TR_NOOP("never"),
    TR_NOOP("never heard from"),
    TR_NOOP("silent"),
    TR_NOOP("min"),
    TR_NOOP("in touch"),
    TR_NOOP("Station"),
    TR_NOOP("Last contact (UTC)"),
    TR_NOOP("State"),
    TR_NOOP("Backlog"),
    TR_NOOP("Plan"),
    TR_NOOP("Program"),
    TR_NOOP("Units this shift"),
    TR_NOOP("First-pass yield"),
    TR_NOOP("Final yield"),
    TR_NOOP("Runs"),
    TR_NOOP("Retests"),
    TR_NOOP("First runs"),
    TR_NOOP("Passed first time"),
    TR_NOOP("Units"),
    TR_NOOP("Passed in the end"),
    TR_NOOP("Day (UTC)"),
    TR_NOOP("Plan version"),
    TR_NOOP("Failed runs of the step:"),
    TR_NOOP("Serial"),
    TR_NOOP("Start (UTC)"),
    TR_NOOP("Attempt"),
    TR_NOOP("Measured"),
    TR_NOOP("Limit"),
    TR_NOOP("Message"),
    TR_NOOP("No step has failed."),
    TR_NOOP("Units:"),
    TR_NOOP("cumulative"),
    TR_NOOP("Points:"),
    TR_NOOP("Mean:"),
    TR_NOOP("Control limits:"),
    TR_NOOP("Mean moving range:"),
    TR_NOOP("Beyond the control limits:"),
    TR_NOOP("Outside the test limits:"),
    TR_NOOP("Cpk is not shown: the measurement's resolution is too coarse for its spread."),
    TR_NOOP("Resolution:"),
    TR_NOOP("sigma:"),
    TR_NOOP("The readings by value:"),
    TR_NOOP("Moving range"),
    TR_NOOP("Limit history"),
    TR_NOOP("From (UTC)"),
    TR_NOOP("Low"),
    TR_NOOP("High"),
    TR_NOOP("Run"),
    TR_NOOP("Beyond the control limits"),
    TR_NOOP("Upper control limit"),
    TR_NOOP("Mean"),
    TR_NOOP("Lower control limit"),
    TR_NOOP("No judged number has been measured yet."),
    TR_NOOP("Each chart shows the last production runs, at most:"),
    TR_NOOP("The line holds no run of this serial."),
    TR_NOOP("Repair"),
    TR_NOOP("Plan:"),
    TR_NOOP("attempt:"),
    TR_NOOP("purpose:"),
    TR_NOOP("operator:"),
    TR_NOOP("Stopped:"),
    TR_NOOP("Step"),
    TR_NOOP("Verdict"),
    TR_NOOP("Serial number"),
    TR_NOOP("Production line"),
    TR_NOOP("The line now"),
    TR_NOOP("Yield"),
    TR_NOOP("By day"),
    TR_NOOP("By station"),
    TR_NOOP("By plan version"),
    TR_NOOP("Failing steps"),
    TR_NOOP("Click a step to see its failed runs."),
    TR_NOOP("Control charts"),
    TR_NOOP("Unit history"),
    TR_NOOP("Show"),
    TR_NOOP("Print"),
    TR_NOOP("from the first runs:"),
    TR_NOOP("This copy of the page does not hold that view: line serve shows it."),
};

} // namespace

nlohmann::json PageWords()
{
    // The object is keyed by the English string, so two equal entries in Words collapse into a
    // single key. The order of entries does not matter to the page.
    nlohmann::json words = nlohmann::json::object();
    // Each word is translated at request time, so the table follows the process's current language
    // rather than a copy made at start.
    for (const char *w : Words)
        words[w] = Tr(w);
    // TRANSLATORS: the language code of this catalogue (BCP 47), for the line page's <html lang>.
    return nlohmann::json{{"language", Tr("en")}, {"words", words}};
}
