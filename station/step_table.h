// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "testrun/plan.h"
#include "testrun/unit_result.h"

#include <QTableWidget>

// The plan's steps and how each went: Шаг, Измерено, Предел, Итог. Only shown: it takes no focus,
// Tab goes from control to control. A long step name wraps in its column (at most 300 pixels),
// so it is read whole without a mouse; every cell's tooltip has its text and, for a step that
// did not pass, why.
// tooltips. Measured and limit share the rest equally, so nothing moves while a unit runs; their
// texts wrap as well when a narrow screen leaves them little room.
class StepTable : public QTableWidget
{
    Q_OBJECT

public:
    enum Column
    {
        NameColumn,
        MeasuredColumn,
        LimitColumn,
        VerdictColumn,
        ColumnCount
    };

    explicit StepTable(QWidget *parent = nullptr);

    // The plan's steps, nothing measured; no plan: no lines.
    void ShowPlan(const TestPlan *plan);
    void StepStarted(int index);
    void StepFinished(int index, const StepResult &result);
    // The steps a finished run did not reach.
    void MarkNotRun(const UnitResult &result);
    // Room for this many lines, and this many pixels, at most before it scrolls.
    void SetMostRows(int rows);
    void SetMostHeight(int pixels);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void FitColumns();
    void FitHeight();

    int mostRows_ = 10;
    int mostHeight_ = 100000;
};
