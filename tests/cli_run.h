// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/sigrok_decode.h"

// Running the built programs from a test, and reading back what tuner-cli prints: CSV as
// RFC 4180 has it, JSON Lines through Qt's JSON reader. Shared by the tests that start
// tuner-cli and tuner-panel as a user would.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>

struct ProgramRun
{
    bool finished = false; // ended by itself, within the time given
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray out;
    QString err;
    QByteArray details; // tuner-cli's run details, when WithoutRunDetails took them off out

    // Standard error as lines, blank ones dropped.
    QStringList errLines() const { return err.split('\n', Qt::SkipEmptyParts); }
};

// The language a program is run in, given with every run so that a test reads the same
// texts on every machine. Neither needs a generated locale: the C locale is English, and
// glibc's gettext follows LANGUAGE under C.UTF-8 (built into the C library), though not under C.
inline const QStringList English{"LC_ALL=C", "LANGUAGE="};
inline const QStringList Russian{"LC_ALL=C.UTF-8", "LANGUAGE=ru"};

// env: "NAME=value" entries on top of this process's environment; English unless env sets
// LC_ALL.
inline ProgramRun RunProgram(const QString &program, const QStringList &args,
                             const QStringList &env = {}, int timeoutMs = 60000)
{
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    if (!std::any_of(env.begin(), env.end(),
                     [](const QString &kv) { return kv.startsWith("LC_ALL="); }))
        for (const QString &kv : English)
            e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    for (const QString &kv : env)
        e.insert(kv.section('=', 0, 0), kv.section('=', 1));
    QProcess p;
    p.setProcessEnvironment(e);
    p.start(program, args);
    ProgramRun r;
    r.finished = p.waitForFinished(timeoutMs);
    if (!r.finished) {
        p.kill();
        p.waitForFinished();
    }
    r.status = p.exitStatus();
    r.exitCode = p.exitCode();
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Records of CSV text: quoted fields may hold commas, doubled quotes and line breaks. Every
// record, the last too, must end with a line break; *complete is false when one does not, or
// when a quote is left open.
inline QList<QStringList> ParseCsv(const QByteArray &bytes, bool *complete = nullptr)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false, wasQuoted = false, lineOpen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        lineOpen = true;
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.isEmpty() && !wasQuoted) {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record << field;
            field.clear();
            wasQuoted = false;
        } else if (c == '\n') {
            record << field;
            records << record;
            record.clear();
            field.clear();
            wasQuoted = false;
            lineOpen = false;
        } else {
            field += c;
        }
    }
    if (complete != nullptr)
        *complete = !quoted && !lineOpen;
    return records;
}

// One JSON object a line; an empty object for a line that is not one. *keyOrder gets each
// line's keys in the order written (QJsonObject sorts them).
inline QList<QJsonObject> ParseJsonLines(const QByteArray &bytes,
                                         QList<QStringList> *keyOrder = nullptr)
{
    QList<QJsonObject> records;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i == lines.size() - 1 && lines[i].isEmpty())
            break; // after the last line's break
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(lines[i], &error);
        records << (error.error == QJsonParseError::NoError && doc.isObject() ? doc.object()
                                                                              : QJsonObject());
        if (keyOrder != nullptr) {
            // Keys are the strings followed by a colon outside a string value; the values here
            // hold no such pattern of their own.
            QStringList keys;
            static const QRegularExpression key(R"re([{,]"([a-z_0-9]+)":)re");
            for (const auto &m : key.globalMatch(QString::fromUtf8(lines[i])))
                keys << m.captured(1);
            *keyOrder << keys;
        }
    }
    return records;
}

// tuner-cli's records without the run details written around them (cli/output/run_details.h):
// the "#" lines of CSV and tables, the run and end lines of JSON Lines and the "record" key of
// its points. What was taken off goes to *details, line by line.
inline QByteArray WithoutRunDetails(const QByteArray &out, QByteArray *details = nullptr)
{
    static const QByteArray pointKey = R"({"record":"point",)";
    QByteArray records;
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith('#') || line.startsWith(R"({"record":"run")") ||
            line.startsWith(R"({"record":"end")")) {
            if (details != nullptr)
                *details += line + '\n';
        } else if (line.startsWith(pointKey)) {
            records += '{' + line.mid(pointKey.size()) + '\n';
        } else {
            records += line + '\n';
        }
    }
    records.chop(1); // the split's last piece: what followed the last line break
    return records;
}

// The texts of an SVG picture's text layer (a plot's title, legend, axes), in order.
inline QStringList SvgTexts(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(f.readAll());
    QStringList texts;
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement &&
            xml.name() == QStringLiteral("text"))
            texts << xml.readElementText();
    return texts;
}
