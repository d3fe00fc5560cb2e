// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>

namespace {

QString Text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Listed for the help only: by the time the parser runs they are off the line.
QList<QCommandLineOption> ConnectionOptions()
{
    QList<QCommandLineOption> options;
    for (const BackendOptionRow &row : BackendOptionRows()) {
        QStringList names;
        if (row.shortName)
            names << QString(QLatin1Char(row.shortName));
        names << Text(row.name);
        options << QCommandLineOption(names, Text(row.help), Text(row.valueName));
    }
    return options;
}

} // namespace

PanelCommandLine::PanelCommandLine(int argc, char *argv[])
{
    BackendOptionsParse parse = TakeBackendOptions(std::vector<std::string>(argv + 1, argv + argc));
    options_.connection = parse.options;
    error_ = parse.error;
    rest_.push_back(argc > 0 ? argv[0] : "tuner-panel");
    rest_.insert(rest_.end(), parse.rest.begin(), parse.rest.end());
    for (std::string &arg : rest_)
        argv_.push_back(arg.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(rest_.size());
}

bool PanelCommandLine::asksForHelpOrVersion() const
{
    const auto end = std::find(rest_.begin() + 1, rest_.end(), "--");
    return std::any_of(rest_.begin() + 1, end, [](const std::string &arg) {
        return arg == "-h" || arg == "--help" || arg == "--help-all" || arg == "-?" ||
               arg == "-V" || arg == "--version";
    });
}

void ProcessCommandLine(const QCoreApplication &app)
{
    ProcessCommandLine(app,
                       QStringLiteral("Панель управления селектором каналов ТВ на базе TDA6508(9)"));
}

void ProcessCommandLine(const QCoreApplication &app, const QString &description)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    parser.addHelpOption();
    // As tuner-cli spells it, and i2c-tools: -V, not Qt's -v.
    const QCommandLineOption version(
        {QStringLiteral("V"), QStringLiteral("version")},
        QCoreApplication::translate("QCommandLineParser", "Displays version information."));
    parser.addOption(version);
    parser.addOptions(ConnectionOptions());
    parser.process(app);
    if (parser.isSet(version))
        parser.showVersion();
}
