// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/station_settings.h"

#include "results/run_document.h"
#include "results/station_db.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString PlanKey = QStringLiteral("plan/path");
const QString OperatorKey = QStringLiteral("operator/name");
const QString ReportsKey = QStringLiteral("reports/folder");
const QString SoundKey = QStringLiteral("sound/on");
const QString StationDbKey = QStringLiteral("database/station");
const QString StationNameKey = QStringLiteral("database/name");
const QString LineDbKey = QStringLiteral("database/line");
const QString SyncSecondsKey = QStringLiteral("database/sync_seconds");

// Every Remember* function goes through here. sync() writes the value to the file at once rather
// than when QSettings is destroyed.
void Remember(QSettings &settings, const QString &key, const QVariant &value)
{
    settings.setValue(key, value);
    settings.sync();
}

} // namespace

QString DefaultReportFolder() { return QDir::home().filePath(QStringLiteral("tuner-reports")); }

// Home is compared after cleaning, and only at a '/' boundary. Example with home /home/op:
// "/home/op/tuner-reports" becomes "~/tuner-reports", "/home/op" becomes "~", and "/home/opx/a" is
// returned unchanged. When home is "/" or empty, or the path is not under home, the path is
// returned exactly as given, not cleaned.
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

// Missing or empty values are replaced by defaults: the default report folder, the default station
// database, and the host's station name. Sound is on when its key is absent. A sync interval that
// is not an integer or lies outside 1 to 86400 seconds becomes 30; for example "0" and "abc" both
// give 30.
StationSettings ReadStationSettings(const QSettings &settings)
{
    StationSettings s;
    s.planPath = settings.value(PlanKey).toString();
    s.operatorName = settings.value(OperatorKey).toString();
    s.reportFolder = settings.value(ReportsKey).toString();
    if (s.reportFolder.isEmpty())
        s.reportFolder = DefaultReportFolder();
    s.sound = settings.value(SoundKey, true).toBool();
    s.stationDb = settings.value(StationDbKey).toString();
    if (s.stationDb.isEmpty())
        s.stationDb = QString::fromStdString(DefaultStationDbPath());
    s.stationName = settings.value(StationNameKey).toString();
    if (s.stationName.isEmpty())
        s.stationName = QString::fromStdString(HostStationName());
    s.lineDb = settings.value(LineDbKey).toString();
    bool ok = false;
    const int seconds = settings.value(SyncSecondsKey, 30).toInt(&ok);
    s.syncSeconds = ok && seconds >= 1 && seconds <= 86400 ? seconds : 30;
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

// An existing folder is only checked for write permission. An existing path that is not a folder
// is refused before mkpath is tried. mkpath creates any missing parents. An empty result means the
// folder can be used.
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
