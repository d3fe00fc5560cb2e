// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "window/application.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Like QTEST_MAIN, but with the program's own application object, so that events are
// delivered the way the program delivers them (exceptions from handlers included).
// The window remembers the connection a test chooses; its settings go to a folder of the
// test's own, never to the user's.
#define PANEL_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                                         \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        const QTemporaryDir settingsDir;                                                           \
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());     \
        TApplication app(argc, argv);                                                              \
        QCoreApplication::setOrganizationName(QStringLiteral("tuner-panel-tests"));                \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
