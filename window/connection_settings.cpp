// SPDX-License-Identifier: GPL-3.0-or-later
#include "window/connection_settings.h"

#include "backend/connection_kinds.h"

#include <QSettings>

namespace {

const QString KindKey = QStringLiteral("connection/kind");
const QString DeviceKey = QStringLiteral("connection/device");

} // namespace

std::optional<ConnectionChoice> RememberedChoice(const QSettings &settings)
{
    // The kinds are written as the words of the command line's options.
    const std::string word = settings.value(KindKey).toString().toStdString();
    const std::string device = settings.value(DeviceKey).toString().toStdString();
    const ConnectionKind *row = KindRowByWord(word);
    if (!row)
        return std::nullopt;
    if (!row->hasDevices())
        return ConnectionChoice{row->kind, {}};
    // A port or a bus without its device is a damaged file: start as if nothing were in it.
    if (device.empty())
        return std::nullopt;
    return ConnectionChoice{row->kind, device};
}

void RememberChoice(QSettings &settings, const ConnectionChoice &choice)
{
    const std::string_view word = KindRow(choice.kind).word;
    settings.setValue(KindKey, QString::fromUtf8(word.data(), qsizetype(word.size())));
    settings.setValue(DeviceKey, QString::fromStdString(choice.device));
    settings.sync();
}

ConnectionChoice StartingChoice(const PanelOptions &options, const QSettings &settings,
                                const DeviceRoots &roots)
{
    const BackendOptions &given = options.connection;
    if (given.connectionGiven) {
        const BackendRequest::Kind kind = given.request.kind;
        return {kind, KindRow(kind).resolve(given.request.device, roots)};
    }
    if (auto remembered = RememberedChoice(settings))
        return *remembered;
    // Neither: the request's default kind, the parallel port at 0x378 as always.
    const BackendRequest::Kind kind = BackendRequest{}.kind;
    return {kind, KindRow(kind).resolve({}, roots)};
}
