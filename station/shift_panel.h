// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "station/shift_count.h"

#include <QWidget>

class QLabel;
class QListWidget;

// The shift at a glance: units tested, good and bad today, and the last results (time, serial,
// verdict, the failed step; a retest marked «повтор»), for the operator and a passing
// supervisor. Only shown: it takes no focus.
class ShiftPanel : public QWidget
{
    Q_OBJECT

public:
    // How many of the last results the list keeps.
    static constexpr int RecentUnits = 12;

    explicit ShiftPanel(QWidget *parent = nullptr);

    void Show(const ShiftSummary &shift);
    void SetCompact(bool compact);

private:
    QLabel *tested_, *passed_, *failed_;
    QListWidget *recent_;
};
