// SPDX-License-Identifier: GPL-3.0-or-later
// The built program as a user starts it: on the simulated selector, offscreen.
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>

class TestPanelProcess : public QObject
{
    Q_OBJECT

    // True once the process has a handler for sig (the SigCgt mask in /proc/PID/status).
    static bool Catches(qint64 pid, int sig)
    {
        QFile status(QString("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (sig - 1)) & 1;
        return false;
    }

private slots:
    // A signal that comes while Qt is still starting closes the panel as its window would:
    // exit code 0, not death by the signal.
    void terminationSignalDuringStartUpClosesCleanly_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << int{SIGTERM};
        QTest::newRow("SIGINT") << int{SIGINT};
    }
    void terminationSignalDuringStartUpClosesCleanly()
    {
        QFETCH(int, sig);
        QProcess panel;
        panel.setProgram(TUNER_PANEL_BINARY);
        panel.setArguments({"--simulate", "-platform", "offscreen"});
        panel.start();
        QVERIFY(panel.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(Catches(panel.processId(), sig), 10000);
        ::kill(static_cast<pid_t>(panel.processId()), sig);
        QVERIFY(panel.waitForFinished(20000));
        QCOMPARE(panel.exitStatus(), QProcess::NormalExit);
        QCOMPARE(panel.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestPanelProcess)
#include "tst_panel_process.moc"
