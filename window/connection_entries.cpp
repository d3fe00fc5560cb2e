// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/connection_entries.h"

#include "backend/connection_kinds.h"

#include <algorithm>

namespace {

const QString AbsentMark = QStringLiteral(" (отключен)");

// The kind's place in the table, which is the order of the list.
std::ptrdiff_t KindOrder(BackendRequest::Kind kind)
{
    return &KindRow(kind) - ConnectionKinds().data();
}

ConnectionEntry PresentEntry(const FoundDevice &device)
{
    return {device.choice, ConnectionText(device), true,
            KindRow(device.choice.kind).needsConfirmation(device)};
}

} // namespace

QString ConnectionText(const FoundDevice &device)
{
    return QString::fromStdString(KindRow(device.choice.kind).label(device));
}

std::vector<ConnectionEntry> MakeConnectionEntries(const std::vector<FoundDevice> &found,
                                                   const ConnectionChoice &inUse,
                                                   const std::vector<ConnectionEntry> &previous)
{
    std::vector<ConnectionEntry> entries;
    for (const FoundDevice &d : found)
        entries.push_back(PresentEntry(d));
    // A kind without devices (the simulated selector) is always there, after the devices.
    for (const ConnectionKind &kind : ConnectionKinds())
        if (!kind.hasDevices())
            entries.push_back(PresentEntry({{kind.kind, {}}, std::nullopt, {}}));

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
