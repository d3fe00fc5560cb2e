// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QSoundEffect;
class QTemporaryDir;

// A sound on the verdict, so the operator hears it while placing the next selector: one high
// tone for a good unit, three low ones for a bad one, two middle ones when the window needs the
// operator (a prompt, no connection, a result not saved). Short WAVs generated at start and
// played through Qt Multimedia (the system's sound output, not the terminal bell, which many
// desktops silence). Switched on and off with F9, remembered. Without a sound output (the
// offscreen platform of the tests and the picture tool) nothing is played; lastCue() still says
// what would have been.
class VerdictSound : public QObject
{
    Q_OBJECT

public:
    enum class Cue
    {
        None,
        Pass,
        Fail,
        Attention
    };

    explicit VerdictSound(QObject *parent = nullptr);
    ~VerdictSound() override;

    void Play(Cue cue);
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    Cue lastCue() const { return last_; }

private:
    QSoundEffect *Effect(Cue cue);

    bool enabled_ = true;
    Cue last_ = Cue::None;
    std::unique_ptr<QTemporaryDir> files_;
    QSoundEffect *pass_ = nullptr, *fail_ = nullptr, *attention_ = nullptr;
};
