// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Traces are checked the way a user reads them: decoded by sigrok's I2C decoder. Its
// annotations for a VCD file, without the per-bit ones and the "i2c-1: " prefix;
// {"sigrok-cli failed"} when it did not run.
inline QStringList DecodeI2cTrace(const QString &sigrok, const QString &file)
{
    QProcess p;
    p.start(sigrok, {"-i", file, "-I", "vcd", "-P", "i2c:scl=SCL:sda=SDA", "-A", "i2c"});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {"sigrok-cli failed"};
    QStringList out;
    for (QString line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        line.remove(QRegularExpression("^i2c-\\d+: "));
        if (!line.isEmpty() && line != "0" && line != "1")
            out << line;
    }
    return out;
}
