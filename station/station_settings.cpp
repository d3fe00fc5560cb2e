// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/station_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString PlanKey = QStringLiteral("plan/path");
const QString OperatorKey = QStringLiteral("operator/name");
const QString ReportsKey = QStringLiteral("reports/folder");
const QString SoundKey = QStringLiteral("sound/on");

void Remember(QSettings &settings, const QString &key, const QVariant &value)
{
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

QString DefaultReportFolder() { return QDir::home().filePath(QStringLiteral("tuner-reports")); }

QString ShownPath(const QString &path)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    const QString clean = QDir::cleanPath(path);
    if (home == QStringLiteral("/") || home.isEmpty())
        return path;
    if (clean == home)
        return QStringLiteral("~");
    if (clean.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + clean.mid(home.size());
    return path;
}

StationSettings ReadStationSettings(const QSettings &settings)
{
    StationSettings s;
    s.planPath = settings.value(PlanKey).toString();
    s.operatorName = settings.value(OperatorKey).toString();
    s.reportFolder = settings.value(ReportsKey).toString();
    if (s.reportFolder.isEmpty())
        s.reportFolder = DefaultReportFolder();
    s.sound = settings.value(SoundKey, true).toBool();
    return s;
}

void RememberPlanPath(QSettings &settings, const QString &path)
{
    Remember(settings, PlanKey, path);
}

void RememberOperator(QSettings &settings, const QString &name)
{
    Remember(settings, OperatorKey, name);
}

void RememberReportFolder(QSettings &settings, const QString &folder)
{
    Remember(settings, ReportsKey, folder);
}

void RememberSound(QSettings &settings, bool on) { Remember(settings, SoundKey, on); }

QString MakeReportFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return info.isWritable() ? QString()
                                 : QStringLiteral("нет права записи в папку %1").arg(folder);
    if (info.exists())
        return QStringLiteral("%1 — файл, а не папка").arg(folder);
    if (!QDir().mkpath(folder))
        return QStringLiteral("папка %1 не создана").arg(folder);
    return {};
}
