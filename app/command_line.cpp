#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>

PanelOptions ParseCommandLine(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Панель управления селектором каналов ТВ на базе TDA6508(9)"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulate(
        QStringLiteral("simulate"),
        QStringLiteral("Работать с моделью селектора вместо параллельного порта."));
    const QCommandLineOption port(
        QStringLiteral("port"),
        QStringLiteral("Параллельный порт (по умолчанию порт с адресом 378h)."),
        QStringLiteral("/dev/parportN"));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Записывать линии SCL и SDA в файл VCD (для PulseView, sigrok-cli)."),
        QStringLiteral("FILE"));
    parser.addOptions({simulate, port, trace});
    parser.process(app);

    PanelOptions options;
    options.simulate = parser.isSet(simulate);
    options.port = parser.value(port);
    options.trace = parser.value(trace);
    return options;
}
