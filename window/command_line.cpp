// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

QString Text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

struct HelpItem
{
    QString names; // "  -f, --force", "  --port </dev/parportN>"
    QString text;  // '\n' starts a continuation line
};

// The help is written here, whole and in Russian, as the window is: QCommandLineParser's own
// words ("Usage:", "Options:") would come from Qt's translations, which the windows do not
// load. The connection options come from their table, as in tuner-cli's help.
QList<HelpItem> OwnOptions()
{
    QList<HelpItem> items{
        {QStringLiteral("  -h, --help"), QStringLiteral("эта справка")},
        {QStringLiteral("  --help-all"), QStringLiteral("эта справка и общие ключи Qt")},
        {QStringLiteral("  -V, --version"), QStringLiteral("версия программы")}};
    for (const BackendOptionRow &row : BackendOptionRows()) {
        QString names = QStringLiteral("  ");
        if (row.shortName)
            names += QStringLiteral("-%1, ").arg(QLatin1Char(row.shortName));
        names += QStringLiteral("--") + Text(row.name);
        if (!row.valueName.empty())
            names += QStringLiteral(" <%1>").arg(Text(row.valueName));
        items.append({names, Text(row.help)});
    }
    return items;
}

// The options QGuiApplication and QApplication take off the line themselves (--help-all).
QList<HelpItem> QtOptions()
{
    return {
        {QStringLiteral("  -platform <ИМЯ[:КЛЮЧИ]>"),
         QStringLiteral("модуль платформы Qt: xcb, wayland, offscreen...")},
        {QStringLiteral("  -platformpluginpath <ПАПКА>"),
         QStringLiteral("где искать модули платформы")},
        {QStringLiteral("  -platformtheme <ТЕМА>"), QStringLiteral("тема платформы")},
        {QStringLiteral("  -plugin <МОДУЛЬ>"), QStringLiteral("дополнительный модуль ввода")},
        {QStringLiteral("  -display <ДИСПЛЕЙ>"), QStringLiteral("дисплей X11 (модуль xcb)")},
        {QStringLiteral("  -qwindowgeometry <ГЕОМЕТРИЯ>"),
         QStringLiteral("размер и место первого окна: ШxВ+X+Y")},
        {QStringLiteral("  -qwindowtitle <ЗАГОЛОВОК>"), QStringLiteral("заголовок первого окна")},
        {QStringLiteral("  -qwindowicon <ФАЙЛ>"), QStringLiteral("значок первого окна")},
        {QStringLiteral("  -reverse"), QStringLiteral("расположение элементов справа налево")},
        {QStringLiteral("  -style <СТИЛЬ>"), QStringLiteral("стиль элементов окна: Fusion...")},
        {QStringLiteral("  -stylesheet <ФАЙЛ>"), QStringLiteral("таблица стилей окна")},
    };
}

// Each text in a column after the widest names, wrapped at words to fit 80 columns.
QString HelpItems(const QList<HelpItem> &items)
{
    constexpr qsizetype Width = 79;
    qsizetype column = 0;
    for (const HelpItem &item : items)
        column = std::max(column, item.names.size() + 2);
    const QString indent(column, QLatin1Char(' '));
    QString out;
    for (const HelpItem &item : items) {
        QString line = item.names.leftJustified(column);
        for (const QString &paragraph : item.text.split(QLatin1Char('\n'))) {
            qsizetype used = column;
            bool first = true;
            for (const QString &word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (!first && used + 1 + word.size() > Width) {
                    out += line + QLatin1Char('\n');
                    line = indent;
                    used = column;
                    first = true;
                }
                line += (first ? QString() : QStringLiteral(" ")) + word;
                used += (first ? 0 : 1) + word.size();
                first = false;
            }
            out += line + QLatin1Char('\n');
            line = indent;
        }
    }
    return out;
}

QString HelpText(const QString &program, const QString &description, bool all)
{
    QString text =
        QStringLiteral("Использование: %1 [КЛЮЧИ]\n%2\n\nКлючи:\n").arg(program, description) +
        HelpItems(OwnOptions());
    if (all)
        text += QStringLiteral("\nОбщие ключи Qt:\n") + HelpItems(QtOptions());
    return text;
}

// The one thing wrong on the line, in Russian.
QString UsageError(const QCommandLineParser &parser, const QStringList &arguments)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString &name = unknown.first();
        return QStringLiteral("неизвестный ключ «%1»")
            .arg((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
    }
    for (const QString &arg : arguments.mid(1))
        if (arg.startsWith(QStringLiteral("--")) && arg.contains(QLatin1Char('=')))
            return QStringLiteral("ключ «%1» не принимает значения").arg(arg.section('=', 0, 0));
    return QStringLiteral("командная строка не разобрана");
}

void Print(FILE *stream, const QString &text) { std::fputs(text.toUtf8().constData(), stream); }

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

void ProcessCommandLine(const QCoreApplication &app, const QString &description)
{
    // The connection options are off the line by now (PanelCommandLine).
    QCommandLineParser parser;
    const QCommandLineOption help(
        QStringList{QStringLiteral("h"), QStringLiteral("?"), QStringLiteral("help")});
    const QCommandLineOption helpAll(QStringLiteral("help-all"));
    // As tuner-cli spells it, and i2c-tools: -V, not Qt's -v.
    const QCommandLineOption version(QStringList{QStringLiteral("V"), QStringLiteral("version")});
    parser.addOptions({help, helpAll, version});
    const QString program = QCoreApplication::applicationName();
    const QStringList arguments = app.arguments();
    if (!parser.parse(arguments)) {
        Print(stderr, QStringLiteral("%1: %2\nСправка: %1 --help\n")
                          .arg(program, UsageError(parser, arguments)));
        std::exit(1);
    }
    if (parser.isSet(version)) {
        Print(stdout, program + QLatin1Char(' ') + QCoreApplication::applicationVersion() +
                          QLatin1Char('\n'));
        std::exit(0);
    }
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        Print(stdout, HelpText(program, description, parser.isSet(helpAll)));
        std::exit(0);
    }
}
