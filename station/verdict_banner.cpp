// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/verdict_banner.h"

#include "station/elided_label.h"
#include "station/station_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The detail under the word: two lines, so the area keeps its height.
constexpr int DetailLines = 2;

// Which drawing Mark::paintEvent makes beside the word; None hides the Mark widget altogether
// (SetShape), so the layout gives its room to the word.
enum class MarkShape
{
    None,
    Tick,
    Cross,
    Warning
};

// Everything LookOf gives for one state: the word, the two colours, and the mark. A brace list
// that stops early leaves the mark at None.
struct Look
{
    QString word;
    QColor fill; // invalid: the window's own
    QColor ink;  // invalid: the window's own
    // States whose entry names no mark (Ready, Running, Stopping, Incomplete) get None here, so
    // they show the word alone.
    MarkShape mark = MarkShape::None;
};

// Maps each State to its look; the switch has a case for every enumerator.
Look LookOf(VerdictBanner::State state)
{
    using S = VerdictBanner::State;
    switch (state) {
    case S::NoPlan:
        return {QStringLiteral("НЕТ ПЛАНА"), {}, {}, MarkShape::Warning};
    case S::Ready:
        // Both colours invalid: Show paints the area in the window's own fill, with the default
        // palette's text colour.
        return {QStringLiteral("ОЖИДАНИЕ"), {}, {}};
    case S::NoLink:
        // NoLink and NotSaved share BlockedColour, white ink and the warning mark. They differ
        // only in their word, and in NotSaved's acknowledge key (Show).
        return {QStringLiteral("НЕТ СВЯЗИ С ОСНАСТКОЙ"), BlockedColour, Qt::white,
                MarkShape::Warning};
    case S::Running:
        return {QStringLiteral("ИДЕТ ПРОВЕРКА"), {}, {}};
    case S::Asking:
        return {QStringLiteral("ДЕЙСТВИЕ ОПЕРАТОРА"), AskingColour, Qt::black, MarkShape::Warning};
    case S::Stopping:
        return {QStringLiteral("ОСТАНОВКА…"), {}, {}};
    case S::Pass:
        return {QStringLiteral("ГОДЕН"), PassColour, Qt::black, MarkShape::Tick};
    case S::Fail:
        return {QStringLiteral("НЕ ГОДЕН"), FailColour, Qt::white, MarkShape::Cross};
    case S::Incomplete:
        return {QStringLiteral("НЕ ЗАВЕРШЕНО"), IncompleteColour, Qt::black};
    case S::NotSaved:
        return {QStringLiteral("РЕЗУЛЬТАТ НЕ СОХРАНЁН"), BlockedColour, Qt::white,
                MarkShape::Warning};
    }
    // Reached only for a value outside the enum: an empty word, invalid colours, no mark.
    return {};
}

// Builds one key of the banner. It starts hidden, and Show makes visible only the keys the state
// takes. The font and height set here are the full-size ones, which SetCompact later replaces for
// both sizes.
QPushButton *KeyButton(const QString &text, const char *name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    // Never the focus: Enter and Space, which a scanner and a careless hand send, press a
    // focused button; these are pressed by their F-key or the mouse only.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(StationFont(26, true));
    button->setMinimumHeight(56);
    button->hide();
    return button;
}

} // namespace

// The shape beside the word, in the word's colour: the verdict without reading or colour.
class VerdictBanner::Mark : public QWidget
{
public:
    // Hiding on None lets the word take the mark's place. update() repaints, because the same
    // widget can go straight from one shape to another.
    void SetShape(MarkShape shape)
    {
        shape_ = shape;
        setVisible(shape != MarkShape::None);
        update();
    }

protected:
    // Draws inside a centred square whose side s is the smaller of width and height; `at` turns
    // fractions of s into points. Example: the full-size mark is 72×72 (SetCompact: 80 × 9 / 10).
    // The tick then starts at about (8.6, 37.4), bends at (28.8, 57.6) and ends at (64.8, 13.0),
    // drawn with a pen about 11.5 wide.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The palette's WindowText is used, so the mark takes whatever ink the widget's palette
        // holds and needs no colour of its own.
        const QColor ink = palette().color(QPalette::WindowText);
        const qreal s = std::min(width(), height());
        const QRectF box((width() - s) / 2, (height() - s) / 2, s, s);
        QPen pen(ink, s * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const auto at = [&](qreal x, qreal y) {
            return QPointF(box.left() + x * s, box.top() + y * s);
        };
        switch (shape_) {
        case MarkShape::None:
            break;
        case MarkShape::Tick:
            p.drawPolyline(QPolygonF({at(0.12, 0.52), at(0.40, 0.80), at(0.90, 0.18)}));
            break;
        case MarkShape::Cross:
            p.drawLine(at(0.15, 0.15), at(0.85, 0.85));
            p.drawLine(at(0.85, 0.15), at(0.15, 0.85));
            break;
        // The triangle's outline uses a thinner pen (0.09 s) so its point stays inside the square.
        // The bar and the dot use 0.11 s, and the round cap makes drawPoint a round dot.
        case MarkShape::Warning: {
            pen.setWidthF(s * 0.09);
            p.setPen(pen);
            p.drawPolygon(QPolygonF({at(0.5, 0.06), at(0.96, 0.92), at(0.04, 0.92)}));
            pen.setWidthF(s * 0.11);
            p.setPen(pen);
            p.drawLine(at(0.5, 0.36), at(0.5, 0.62));
            p.drawPoint(at(0.5, 0.78));
            break;
        }
        }
    }

private:
    MarkShape shape_ = MarkShape::None;
};

// SetCompact(false) runs before Show, so the fonts and FitWord's base size exist before the first
// word is fitted. Show(NoPlan) then gives the banner its starting look, keys hidden.
VerdictBanner::VerdictBanner(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::Box);
    setLineWidth(2);
    mark_ = new Mark;
    mark_->setObjectName(QStringLiteral("Verdict_Mark"));
    word_ = new QLabel;
    word_->setObjectName(QStringLiteral("Verdict_Label"));
    // As wide as the layout gives; the letters shrink to fit (FitWord), never the other way.
    word_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    detail_ = new ElidedLabel(DetailLines);
    detail_->setObjectName(QStringLiteral("Verdict_DetailLabel"));
    elapsed_ = new QLabel(QStringLiteral("0:00"));
    elapsed_->setObjectName(QStringLiteral("Elapsed_Label"));
    elapsed_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    elapsed_->setToolTip(QStringLiteral("Время проверки"));
    yes_ = KeyButton(QStringLiteral("F1  Да"), "Prompt_YesButton");
    no_ = KeyButton(QStringLiteral("F2  Нет"), "Prompt_NoButton");
    ack_ = KeyButton(QStringLiteral("F3  Понятно"), "Ack_Button");
    connect(yes_, &QPushButton::clicked, this, &VerdictBanner::yesPressed);
    connect(no_, &QPushButton::clicked, this, &VerdictBanner::noPressed);
    connect(ack_, &QPushButton::clicked, this, &VerdictBanner::acknowledged);

    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(word_);
    words->addWidget(detail_);
    auto *keys = new QHBoxLayout;
    keys->addWidget(yes_);
    keys->addWidget(no_);
    keys->addWidget(ack_);
    auto *right = new QVBoxLayout;
    right->addWidget(elapsed_);
    right->addLayout(keys);
    // The stretch keeps the elapsed time and the keys at the top of the right column.
    right->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 4, 14, 8);
    layout->addWidget(mark_, 0, Qt::AlignTop);
    layout->addLayout(words, 1);
    layout->addLayout(right);
    SetCompact(false);
    Show(State::NoPlan);
}

// Sets the base word size (48 compact, 80 full) and sizes everything else from it.
void VerdictBanner::SetCompact(bool compact)
{
    compact_ = compact;
    const int word = compact ? 48 : 80;
    word_->setFont(StationFont(word, true));
    // The height is fixed at the base size's line height, so FitWord's smaller letters never
    // change the banner's height.
    word_->setFixedHeight(QFontMetrics(word_->font()).height());
    // The mark is 9/10 of the base word size: 43 px compact (48 × 9 / 10, rounded down) and 72 px
    // full.
    mark_->setFixedSize(word * 9 / 10, word * 9 / 10);
    detail_->setFont(StationFont(compact ? 17 : 22));
    elapsed_->setFont(StationFont(compact ? 28 : 40));
    for (QPushButton *b : {yes_, no_, ack_}) {
        b->setFont(StationFont(compact ? 20 : 26, true));
        b->setMinimumHeight(compact ? 40 : 56);
    }
    // The base size has changed, so the word is fitted again.
    FitWord();
}

void VerdictBanner::Show(State state, const QString &detail, const QString &tail)
{
    state_ = state;
    const Look look = LookOf(state);
    const QColor ink = look.ink.isValid() ? look.ink : QColor();
    // An invalid fill is passed on as it is; an invalid ink falls back to a fresh QPalette's
    // WindowText.
    PaintVerdictArea(this, look.fill, ink.isValid() ? ink : QPalette().color(QPalette::WindowText));
    mark_->SetShape(look.mark);
    word_->setText(look.word);
    // The runner's messages end without a full stop; the tail is a sentence of its own.
    QString text = detail;
    // A stop goes in only when both parts are present and the detail lacks closing punctuation. A
    // detail ending in ':' or '…' is left alone, and an empty detail gets no stop before the tail.
    if (!tail.isEmpty() && !text.isEmpty() && !QStringLiteral(".!?:…").contains(text.back()))
        text += QLatin1Char('.');
    detail_->SetText(text, tail);
    // Yes and No show only while asking, and Acknowledge only for NotSaved. The elapsed time is
    // hidden in exactly those two states.
    yes_->setVisible(state == State::Asking);
    no_->setVisible(state == State::Asking);
    ack_->setVisible(state == State::NotSaved);
    elapsed_->setVisible(state != State::Asking && state != State::NotSaved);
    // The state is exposed as an integer dynamic property named "verdict".
    setProperty("verdict", QVariant::fromValue(int(state)));
    // The word may have changed length, so its letter size is fitted again.
    FitWord();
}

void VerdictBanner::SetElapsed(const QString &clock) { elapsed_->setText(clock); }

void VerdictBanner::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    // The label's width follows the frame's, so the letters are fitted again.
    FitWord();
}

// The longest words ("НЕТ СВЯЗИ С ОСНАСТКОЙ") are wider than a small screen at the full size:
// they are drawn smaller rather than cut.
void VerdictBanner::FitWord()
{
    // Each call starts again from the base size and shrinks by 2 px while the word is wider than
    // the label. When the window grows, the word grows back. It never goes below 20 px, even if it
    // still does not fit. Example: at base 80, if 80 and 78 are too wide but 76 fits, the word is
    // drawn at 76.
    const int base = compact_ ? 48 : 80;
    const int room = word_->width();
    int size = base;
    while (size > 20 &&
           QFontMetrics(StationFont(size, true)).horizontalAdvance(word_->text()) > room)
        size -= 2;
    // The font is set only when the pixel size differs, so an unchanged fit does not reset the
    // label's font.
    if (word_->font().pixelSize() != size)
        word_->setFont(StationFont(size, true));
}
