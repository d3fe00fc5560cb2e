// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A private PostgreSQL cluster for a test (tools/pg-cluster.sh): started in a temporary folder
// on a free port of 127.0.0.1, stopped and removed with this object. Connections over TCP take
// the password from its pgpass file, which the test gives its programs as PGPASSFILE.

#include <QDir>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <sys/stat.h>

class PgCluster
{
public:
    PgCluster()
    {
        // The cluster belongs to the user postgres when the tests run as root: the folder
        // must let that user through.
        chmod(QFile::encodeName(dir_.path()).constData(), 0755);
        QString out;
        ok_ = Run("init", &out);
        port_ = out.trimmed().toInt();
        ok_ = ok_ && port_ > 0;
    }
    ~PgCluster()
    {
        if (ok_)
            Run("stop");
    }
    PgCluster(const PgCluster &) = delete;
    PgCluster &operator=(const PgCluster &) = delete;

    bool ok() const { return ok_; }
    const QString &error() const { return error_; }
    int port() const { return port_; }
    QString folder() const { return dir_.filePath("pg"); }
    QString passFile() const { return dir_.filePath("pg/pgpass"); }
    // As a station names it: no password in it.
    QString conninfo(const QString &db = "postgres") const
    {
        return QString("postgresql://postgres@127.0.0.1:%1/%2").arg(port_).arg(db);
    }
    // The superuser by the socket, for the test's own looks into the database.
    QString socketConninfo(const QString &db = "postgres") const
    {
        return QString("host=%1 port=%2 user=postgres dbname=%3").arg(folder()).arg(port_).arg(db);
    }

    bool Stop() { return Run("stop"); }
    bool Start() { return Run("start"); }

private:
    bool Run(const char *what, QString *out = nullptr)
    {
        QProcess p;
        p.start("sh", {TUNER_SOURCE_DIR "/tools/pg-cluster.sh", what, folder()});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit ||
            p.exitCode() != 0) {
            error_ = QString::fromUtf8(p.readAllStandardError());
            return false;
        }
        if (out != nullptr)
            *out = QString::fromUtf8(p.readAllStandardOutput());
        return true;
    }

    QTemporaryDir dir_;
    bool ok_ = false;
    int port_ = 0;
    QString error_;
};
