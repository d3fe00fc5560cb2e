// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>

class ElidedLabel;
class QLabel;
class QPushButton;

// The top of the window: what the station is doing or what it found, readable from a metre or
// two (docs/operator-window.md). A word, a mark drawn beside it (a tick for a good unit, a cross
// for a bad one, a warning triangle when the operator must act), so good and bad are told apart
// without colour; the fills differ in brightness too (light green with black letters, dark red
// with white). Under the word two lines of detail, on the right the elapsed time and the keys
// the state takes, as buttons (F1 Да, F2 Нет at a prompt, F3 Понятно for an unsaved result);
// the buttons take no focus, so a scanner's Enter can never press one.
class VerdictBanner : public QFrame
{
    Q_OBJECT

public:
    enum class State
    {
        NoPlan,
        Ready,
        NoLink,
        Running,
        Asking,
        Stopping,
        Pass,
        Fail,
        Incomplete,
        NotSaved
    };

    explicit VerdictBanner(QWidget *parent = nullptr);

    void Show(State state, const QString &detail = {}, const QString &tail = {});
    State state() const { return state_; }
    void SetElapsed(const QString &clock);
    // Smaller letters for a small screen (or a large scale factor).
    void SetCompact(bool compact);

signals:
    void yesPressed();
    void noPressed();
    void acknowledged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class Mark;
    void FitWord();

    State state_ = State::NoPlan;
    bool compact_ = false;
    Mark *mark_;
    QLabel *word_;
    ElidedLabel *detail_;
    QLabel *elapsed_;
    QPushButton *yes_, *no_, *ack_;
};
