#pragma once

#include "app/application.h"

#include <QTest>

// Like QTEST_MAIN, but with the program's own application object, so that events are
// delivered the way the program delivers them (exceptions from handlers included).
#define PANEL_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                                         \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        TApplication app(argc, argv);                                                              \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
