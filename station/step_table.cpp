// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/step_table.h"

#include "station/plan_texts.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStyle>

#include <algorithm>

namespace {

// The verdict column's words besides StepVerdictWord's.
const QString RunningWord = QStringLiteral("идет…");
const QString NotRunWord = QStringLiteral("не выполнялся");

// A step's name takes what it needs up to this, then wraps, whole in its tooltip too. At least
// room for a short name, so the column does not shrink to its caption without a plan.
constexpr int NameColumnMost = 300;
constexpr int NameColumnLeast = 120;

QString Text(const std::string &s) { return QString::fromStdString(s); }

// A measured value or a limit as its cell wraps it: a sign stays with its number and a number
// with its unit ("≤ 100 мс" never ends a line at "≤" or at "100"), by no-break spaces.
QString CellText(QString text)
{
    static const QRegularExpression signBeforeNumber(QStringLiteral("([≤≥]) (?=\\d)"));
    static const QRegularExpression numberBeforeUnit(QStringLiteral("(\\d) (?=мс|МГц|кГц)"));
    const QString bound = QStringLiteral("\\1") + QChar(0x00A0);
    return text.replace(signBeforeNumber, bound).replace(numberBeforeUnit, bound);
}

// A step's verdict cell: light green or red; no fill of its own for the others.
QBrush VerdictCellFill(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return QColor(0xC8, 0xE6, 0xC9);
    case Verdict::Fail:
        return QColor(0xFF, 0xCD, 0xD2);
    case Verdict::Incomplete:
    case Verdict::NotRun:
        break;
    }
    return {};
}

// A cell's tooltip: its own text, which a narrow column may cut, and why the step ended so.
QString CellTip(const QString &text, const QString &why)
{
    if (why.isEmpty() || why == text)
        return text;
    return text.isEmpty() ? why : text + QLatin1Char('\n') + why;
}

} // namespace

StepTable::StepTable(QWidget *parent) : QTableWidget(0, ColumnCount, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Шаг"), QStringLiteral("Измерено"),
                               QStringLiteral("Предел"), QStringLiteral("Итог")});
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setWordWrap(true);
    setTextElideMode(Qt::ElideRight);
    QHeaderView *header = horizontalHeader();
    header->setSectionResizeMode(NameColumn, QHeaderView::Fixed);
    header->setSectionResizeMode(MeasuredColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(LimitColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(VerdictColumn, QHeaderView::Fixed);
}

void StepTable::ShowPlan(const TestPlan *plan)
{
    setRowCount(0);
    if (plan != nullptr) {
        setRowCount(int(plan->steps.size()));
        for (std::size_t i = 0; i < plan->steps.size(); ++i) {
            const PlanStep &step = plan->steps[i];
            const int row = int(i);
            auto *name = new QTableWidgetItem(Text(step.name));
            name->setToolTip(name->text());
            setItem(row, NameColumn, name);
            auto *measured = new QTableWidgetItem;
            setItem(row, MeasuredColumn, measured);
            auto *what = new QTableWidgetItem(CellText(StepWhat(step, plan->ab)));
            what->setToolTip(what->text());
            setItem(row, LimitColumn, what);
            setItem(row, VerdictColumn, new QTableWidgetItem);
        }
    }
    FitColumns();
    FitHeight();
    scrollToTop(); // the last unit may have scrolled it to its end
}

void StepTable::StepStarted(int index)
{
    if (index < 0 || index >= rowCount())
        return;
    item(index, VerdictColumn)->setText(RunningWord);
    scrollToItem(item(index, NameColumn));
}

void StepTable::StepFinished(int index, const StepResult &result)
{
    if (index < 0 || index >= rowCount())
        return;
    item(index, MeasuredColumn)->setText(CellText(Text(result.measured)));
    QTableWidgetItem *limit = item(index, LimitColumn);
    if (!result.limit.empty())
        limit->setText(CellText(Text(result.limit)));
    QTableWidgetItem *verdict = item(index, VerdictColumn);
    verdict->setText(StepVerdictWord(result.verdict));
    verdict->setBackground(VerdictCellFill(result.verdict));
    const QString why = Text(result.message);
    for (int c = 0; c < ColumnCount; ++c) {
        QTableWidgetItem *cell = item(index, c);
        cell->setToolTip(CellTip(cell->text(), why));
    }
}

void StepTable::MarkNotRun(const UnitResult &result)
{
    for (std::size_t i = 0; i < result.steps.size(); ++i)
        if (result.steps[i].verdict == Verdict::NotRun && int(i) < rowCount())
            item(int(i), VerdictColumn)->setText(NotRunWord);
}

void StepTable::SetMostRows(int rows)
{
    mostRows_ = rows;
    FitHeight();
}

void StepTable::SetMostHeight(int pixels)
{
    mostHeight_ = pixels;
    FitHeight();
}

void StepTable::resizeEvent(QResizeEvent *event)
{
    QTableWidget::resizeEvent(event);
    // A new width wraps the names anew: the lines' heights change.
    FitHeight();
}

// As tall as its lines (at least three, at most mostRows_ and mostHeight_), then it scrolls to
// the step under way.
void StepTable::FitHeight()
{
    resizeRowsToContents();
    const int rows = std::clamp(rowCount(), 3, std::max(3, mostRows_));
    int height = horizontalHeader()->sizeHint().height() + 2 * frameWidth();
    for (int r = 0; r < rows; ++r)
        height += r < rowCount() ? rowHeight(r) : verticalHeader()->defaultSectionSize();
    // Wrapped lines on a narrow screen are tall: the table leaves the picture some room.
    height = std::min(height, mostHeight_);
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void StepTable::FitColumns()
{
    QHeaderView *header = horizontalHeader();
    const int name = std::max(sizeHintForColumn(NameColumn), header->sectionSizeHint(NameColumn));
    header->resizeSection(NameColumn, std::clamp(name, NameColumnLeast, NameColumnMost));

    // In the table's font as the window has set it, so not before the table is in the window.
    const QFontMetrics metrics(font());
    // The cell's margins (as the item delegate draws them) and the grid line, and some air.
    const int cellMargins =
        2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 1 + 12;
    int verdict = header->sectionSizeHint(VerdictColumn);
    for (const QString &word : {StepVerdictWord(Verdict::Pass), StepVerdictWord(Verdict::Fail),
                                StepVerdictWord(Verdict::Incomplete), RunningWord, NotRunWord})
        verdict = std::max(verdict, metrics.horizontalAdvance(word) + cellMargins);
    header->resizeSection(VerdictColumn, verdict);
}
