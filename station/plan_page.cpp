// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/plan_page.h"

#include "station/plan_texts.h"
#include "station/station_look.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStringList>

namespace {

// Fills in the labels of the plan and reports page: the plan's name and short checksum, and the
// outcome of the last unit's reports, with the full detail put in tooltips. It also paints error
// labels and opens the plan and report-folder dialogs.
QString Text(const std::string &s) { return QString::fromStdString(s); }

} // namespace

void ShowPlanSummary(QLabel *name, QLabel *checksum, const TestPlan *plan)
{
    // With no plan, the checksum label is hidden as well as cleared, so no empty "SHA-256" line is
    // left behind.
    if (plan == nullptr) {
        name->setText(QStringLiteral("План не открыт"));
        name->setToolTip({});
        checksum->clear();
        checksum->hide();
        return;
    }
    name->setText(Text(plan->name));
    QString about = Text(plan->path);
    if (!plan->description.empty())
        about += QStringLiteral("\n") + Text(plan->description);
    name->setToolTip(about);
    checksum->setText(QStringLiteral("SHA-256: %1…").arg(ShortChecksum(plan->sha256)));
    checksum->setToolTip(QStringLiteral("SHA-256 файла плана:\n") + Text(plan->sha256));
    checksum->show();
}

void ShowReportsOutcome(QLabel *label, const UnitResult &result, const ReportFiles &reports)
{
    if (reports.error.empty()) {
        label->setText(QStringLiteral("Отчеты записаны: %1.*").arg(Text(ReportStem(result))));
        // The colour is taken from the parent's palette because PaintText changed this label's own
        // palette; this puts back the normal ink after an earlier red error.
        PaintText(label, label->parentWidget()->palette().color(QPalette::WindowText));
    } else {
        label->setText(QStringLiteral("Отчеты не записаны: ") + Text(reports.error));
        PaintText(label, ErrorTextColour);
    }
    QStringList written;
    for (const std::string &file : reports.written)
        written << Text(file);
    // The tooltip lists the files that were written, one per line, even when the error branch is
    // taken.
    label->setToolTip(written.join(QLatin1Char('\n')));
}

void ShowError(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setToolTip(text);
    // Hiding the label when the text is empty means no space is left where there is no error.
    label->setVisible(!text.isEmpty());
}

void PaintText(QLabel *label, const QColor &ink)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, ink);
    label->setPalette(p);
}

QString AskPlanPath(QWidget *parent, const QString &current)
{
    // The dialog opens in the present plan's folder, or in the home folder when there is no plan
    // yet.
    const QString start = current.isEmpty() ? QDir::homePath() : QFileInfo(current).path();
    return QFileDialog::getOpenFileName(parent, QStringLiteral("План проверки"), start,
                                        QStringLiteral("Планы проверки (*.toml);;Все файлы (*)"));
}

QString AskReportFolder(QWidget *parent, const QString &current)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("Папка отчетов"), current);
}
