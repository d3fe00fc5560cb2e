// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QSettings;

// What the station remembers between starts (~/.config/tuner-test/tuner-test.conf): the plan
// file, the operator, the report folder, the sound on or off; and the connection, under the panel's
// keys (window/connection_settings.h). Every value is written as soon as it is chosen.
struct StationSettings
{
    QString planPath;     // empty: none opened yet
    QString operatorName; // empty: not typed yet
    QString reportFolder; // never empty: DefaultReportFolder() until one is chosen
    bool sound = true;    // the verdict's sound (F9)
    // The station's database and the line's (docs/line-database.md), set in the file by whoever
    // sets up the line, never in the window: the database file (empty: DefaultStationDbPath()),
    // the station's name in the line (empty: the computer's), the line database's connection
    // string for libpq (empty: none; its password only in ~/.pgpass), how often to send.
    QString stationDb;
    QString stationName;
    QString lineDb;
    int syncSeconds = 30;
};

// ~/tuner-reports.
QString DefaultReportFolder();

StationSettings ReadStationSettings(const QSettings &settings);
void RememberPlanPath(QSettings &settings, const QString &path);
void RememberOperator(QSettings &settings, const QString &name);
void RememberReportFolder(QSettings &settings, const QString &folder);
void RememberSound(QSettings &settings, bool on);

// A path as the window shows it: one under the home folder as "~/…", as a shell writes it.
QString ShownPath(const QString &path);

// Creates the folder (and its parents) when missing. Empty when it is there now, else why not.
QString MakeReportFolder(const QString &folder);
