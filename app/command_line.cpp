// SPDX-License-Identifier: GPL-3.0-or-later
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
    const QCommandLineOption i2c(
        QStringLiteral("i2c"),
        QStringLiteral("Шина I2C (адаптер USB-I2C и т. п.): номер N (/dev/i2c-N), имя адаптера "
                       "или путь к устройству."),
        QStringLiteral("BUS"));
    const QCommandLineOption force(
        {QStringLiteral("f"), QStringLiteral("force")},
        QStringLiteral("Использовать шину I2C, даже если это контроллер SMBus компьютера."));
    const QCommandLineOption trace(
        QStringLiteral("trace"),
        QStringLiteral("Записывать линии SCL и SDA в файл VCD (для PulseView, sigrok-cli)."),
        QStringLiteral("FILE"));
    parser.addOptions({simulate, port, i2c, force, trace});
    parser.process(app);

    PanelOptions options;
    options.simulate = parser.isSet(simulate);
    options.port = parser.value(port);
    options.i2c = parser.value(i2c);
    options.force = parser.isSet(force);
    options.trace = parser.value(trace);
    return options;
}
