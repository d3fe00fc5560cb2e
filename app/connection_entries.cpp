// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/connection_entries.h"

#include "bus/i2c_bus_list.h"

#include <algorithm>

namespace {

const QString SimulatedText = QStringLiteral("Модель селектора");
const QString AbsentMark = QStringLiteral(" (отключен)");

int KindOrder(BackendRequest::Kind kind)
{
    switch (kind) {
    case BackendRequest::Kind::ParallelPort:
        return 0;
    case BackendRequest::Kind::I2c:
        return 1;
    case BackendRequest::Kind::Simulated:
        break;
    }
    return 2;
}

} // namespace

QString ConnectionText(const FoundDevice &device)
{
    const QString node = QString::fromStdString(device.choice.device);
    switch (device.choice.kind) {
    case BackendRequest::Kind::ParallelPort:
        // Base addresses as the port's own documentation writes them: 378h.
        if (device.baseAddress)
            return QStringLiteral("LPT: %1 (%2h)")
                .arg(node, QString::number(*device.baseAddress, 16).toUpper());
        return QStringLiteral("LPT: ") + node;
    case BackendRequest::Kind::I2c:
        if (!device.adapterName.empty())
            return QStringLiteral("I2C: %1 — %2")
                .arg(node, QString::fromStdString(device.adapterName));
        return QStringLiteral("I2C: ") + node;
    case BackendRequest::Kind::Simulated:
        break;
    }
    return SimulatedText;
}

std::vector<ConnectionEntry> MakeConnectionEntries(const std::vector<FoundDevice> &found,
                                                   const ConnectionChoice &inUse,
                                                   const std::vector<ConnectionEntry> &previous)
{
    std::vector<ConnectionEntry> entries;
    for (const FoundDevice &d : found)
        entries.push_back({d.choice, ConnectionText(d), true, IsPcSmbusController(d.adapterName)});
    const ConnectionChoice simulated{BackendRequest::Kind::Simulated, {}};
    entries.push_back({simulated, SimulatedText, true, false});

    const auto same = [&inUse](const ConnectionEntry &e) { return e.choice == inUse; };
    if (std::none_of(entries.begin(), entries.end(), same)) {
        ConnectionEntry gone{inUse, ConnectionText({inUse, std::nullopt, {}}), false, false};
        const auto seen = std::find_if(previous.begin(), previous.end(), same);
        if (seen != previous.end()) {
            gone.text = seen->text;
            gone.pcSmbus = seen->pcSmbus;
        }
        if (!gone.text.endsWith(AbsentMark))
            gone.text += AbsentMark;
        // At the end of its own kind, so ports stay with ports and buses with buses.
        const auto after = std::find_if(entries.begin(), entries.end(), [&](const auto &e) {
            return KindOrder(e.choice.kind) > KindOrder(inUse.kind);
        });
        entries.insert(after, gone);
    }
    return entries;
}
