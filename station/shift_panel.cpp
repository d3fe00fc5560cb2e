// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/shift_panel.h"

#include "station/station_look.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

// The three counts sit in a grid above the results list. The list gets stretch factor 1, so it
// takes whatever height the counts leave. SetCompact(false) sets the starting size of the numbers.
ShiftPanel::ShiftPanel(QWidget *parent) : QWidget(parent)
{
    setToolTip(QStringLiteral("По журналам дня в папке отчетов, за местные сутки; селектор, "
                              "проверенный дважды, считается один раз, по последнему итогу"));
    auto *counts = new QGridLayout;
    // Each column gets its number on row 0 and its caption on row 1. The number label is returned
    // so it can be kept as a member, and it gets a fixed object name so it can be found by that
    // name.
    const auto add = [&](int column, const QString &caption, const char *name) {
        auto *number = new QLabel(QStringLiteral("0"));
        number->setObjectName(QString::fromLatin1(name));
        number->setAlignment(Qt::AlignCenter);
        auto *text = new QLabel(caption);
        text->setAlignment(Qt::AlignCenter);
        counts->addWidget(number, 0, column);
        counts->addWidget(text, 1, column);
        return number;
    };
    tested_ = add(0, QStringLiteral("проверено"), "Shift_TestedLabel");
    passed_ = add(1, QStringLiteral("годных"), "Shift_PassedLabel");
    failed_ = add(2, QStringLiteral("негодных"), "Shift_FailedLabel");

    recent_ = new QListWidget;
    recent_->setObjectName(QStringLiteral("Shift_ResultsList"));
    recent_->setFocusPolicy(Qt::NoFocus);
    recent_->setSelectionMode(QAbstractItemView::NoSelection);
    recent_->setTextElideMode(Qt::ElideRight);
    // Whatever room is left, even a line or two on a small screen; it scrolls.
    recent_->setMinimumHeight(40);
    recent_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(counts);
    layout->addWidget(recent_, 1);
    SetCompact(false);
}

// Every call replaces everything: the counts are overwritten and the list is cleared and rebuilt.
// A unit adds one line, plus a second, indented line only when it has failed steps. Example: a
// passing retest of A at 09:30 reads "09:30 A ✔ годен (повтор)".
void ShiftPanel::Show(const ShiftSummary &shift)
{
    tested_->setText(QString::number(shift.tested));
    passed_->setText(QString::number(shift.passed));
    failed_->setText(QString::number(shift.failed));
    recent_->clear();
    for (const ShiftUnit &u : shift.recent) {
        // The word with a sign, so the list is read without colour too.
        const QString verdict = u.passed ? QStringLiteral("✔ годен") : QStringLiteral("✘ НЕ ГОДЕН");
        QString line = QStringLiteral("%1 %2 %3").arg(u.time, u.serial, verdict);
        if (u.retest)
            line += QStringLiteral(" (повтор)");
        auto *item = new QListWidgetItem(line, recent_);
        // The failed steps as a line of their own under it, indented: a narrow column cuts
        // them, not the verdict (whole in the tooltip).
        QListWidgetItem *steps = nullptr;
        if (!u.failedSteps.isEmpty()) {
            steps = new QListWidgetItem(QStringLiteral("      ") + u.failedSteps, recent_);
            steps->setToolTip(u.failedSteps);
            steps->setForeground(ErrorTextColour);
        }
        // The verdict line's tooltip also carries the failed steps, so they can be read in full
        // even when the indented line is cut off.
        item->setToolTip(steps ? line + QLatin1Char('\n') + u.failedSteps : line);
        if (!u.passed)
            item->setForeground(ErrorTextColour);
    }
}

// Only the three numbers change size here: 20 px when compact, 30 px otherwise. The captions and
// the list keep their fonts.
void ShiftPanel::SetCompact(bool compact)
{
    for (QLabel *number : {tested_, passed_, failed_})
        number->setFont(StationFont(compact ? 20 : 30, true));
}
