// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/unit_reports.h"
#include "testrun/plan.h"

#include <QColor>
#include <QString>

class QLabel;
class QWidget;

// What the window writes on its "План и отчеты" page (the controls are in the .ui): the plan's
// name and checksum, and what became of the last unit's reports.

// The plan's name (its path and description in the tooltip) and its SHA-256, short, with the
// whole one in the tooltip; no plan: "План не открыт".
void ShowPlanSummary(QLabel *name, QLabel *checksum, const TestPlan *plan);

// "Отчеты записаны: <stem>.*" (the files in the tooltip) or "Отчеты не записаны: <why>" in the
// error colour.
void ShowReportsOutcome(QLabel *label, const UnitResult &result, const ReportFiles &reports);

// A label that says what went wrong: the text (also its tooltip), hidden when empty.
void ShowError(QLabel *label, const QString &text);
void PaintText(QLabel *label, const QColor &ink);

// The file dialogs of F7 and F8, starting where the present plan or folder is; empty when the
// operator cancels.
QString AskPlanPath(QWidget *parent, const QString &current);
QString AskReportFolder(QWidget *parent, const QString &current);
