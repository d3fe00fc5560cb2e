// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/connection_settings.h"

#include "bus/i2c_bus_list.h"
#include "bus/ppdev_port.h"

#include <QSettings>

namespace {

const QString KindKey = QStringLiteral("connection/kind");
const QString DeviceKey = QStringLiteral("connection/device");

// The kinds as written in the file: the words of the command line's options.
const QString PortWord = QStringLiteral("port");
const QString I2cWord = QStringLiteral("i2c");
const QString SimulateWord = QStringLiteral("simulate");

} // namespace

std::optional<ConnectionChoice> RememberedChoice(const QSettings &settings)
{
    const QString kind = settings.value(KindKey).toString();
    const std::string device = settings.value(DeviceKey).toString().toStdString();
    if (kind == SimulateWord)
        return ConnectionChoice{BackendRequest::Kind::Simulated, {}};
    // A port or a bus without its device is a damaged file: start as if nothing were in it.
    if (device.empty())
        return std::nullopt;
    if (kind == PortWord)
        return ConnectionChoice{BackendRequest::Kind::ParallelPort, device};
    if (kind == I2cWord)
        return ConnectionChoice{BackendRequest::Kind::I2c, device};
    return std::nullopt;
}

void RememberChoice(QSettings &settings, const ConnectionChoice &choice)
{
    switch (choice.kind) {
    case BackendRequest::Kind::ParallelPort:
        settings.setValue(KindKey, PortWord);
        break;
    case BackendRequest::Kind::I2c:
        settings.setValue(KindKey, I2cWord);
        break;
    case BackendRequest::Kind::Simulated:
        settings.setValue(KindKey, SimulateWord);
        break;
    }
    settings.setValue(DeviceKey, QString::fromStdString(choice.device));
    settings.sync();
}

ConnectionChoice StartingChoice(const PanelOptions &options, const QSettings &settings,
                                const DeviceRoots &roots)
{
    if (options.simulate)
        return {BackendRequest::Kind::Simulated, {}};
    if (!options.i2c.isEmpty()) {
        // A number or an adapter name, as i2c-tools take it; a bus that cannot be found keeps
        // the typed text, and opening it will say what is wrong.
        const std::string typed = options.i2c.toStdString();
        const I2cBusChoice bus = ResolveI2cBus(typed, roots.i2c);
        return {BackendRequest::Kind::I2c, bus.error.empty() ? bus.device : typed};
    }
    if (!options.port.isEmpty())
        return {BackendRequest::Kind::ParallelPort, options.port.toStdString()};
    if (auto remembered = RememberedChoice(settings))
        return *remembered;
    return {BackendRequest::Kind::ParallelPort,
            PpdevPort::FindDevice(roots.parportProc, roots.dev)};
}
