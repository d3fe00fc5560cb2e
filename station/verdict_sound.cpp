// SPDX-License-Identifier: GPL-3.0-or-later
#include "station/verdict_sound.h"

#include <QFile>
#include <QGuiApplication>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace {

// At this rate, Wav's 5 ms ramp is 110 samples.
constexpr int SampleRate = 22050;

// One beep: onMs of sine, then offMs of silence before the next tone.
struct Tone
{
    double hz;
    int onMs, offMs;
};

// A 16-bit mono WAV of the tones in turn, each with a 5 ms ramp at both ends against clicks.
QByteArray Wav(std::initializer_list<Tone> tones)
{
    QByteArray samples;
    for (const Tone &t : tones) {
        // Milliseconds become sample counts by integer division. Example: 350 ms gives 22050 × 350
        // / 1000 = 7717 samples.
        const int on = SampleRate * t.onMs / 1000, off = SampleRate * t.offMs / 1000;
        const int ramp = SampleRate * 5 / 1000;
        for (int i = 0; i < on + off; ++i) {
            double v = 0;
            if (i < on) {
                // Linear fade in over the first ramp samples and out over the last. The 0.6 factor
                // keeps the peak at 60 % of full scale.
                const double edge = std::min({1.0, double(i) / ramp, double(on - i) / ramp});
                v = 0.6 * edge * std::sin(2 * std::numbers::pi * t.hz * i / SampleRate);
            }
            // WAV samples are little-endian signed 16-bit, whatever the host's byte order.
            const qint16 s = qToLittleEndian(qint16(v * 32767));
            samples.append(reinterpret_cast<const char *>(&s), 2);
        }
    }
    QByteArray wav;
    const auto u32 = [&](quint32 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char *>(&v), 4);
    };
    const auto u16 = [&](quint16 v) {
        v = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char *>(&v), 2);
    };
    wav.append("RIFF");
    // The RIFF size counts everything after this field: "WAVE" (4), the fmt chunk (8 + 16), the
    // data header (8) and the samples, which is 36 + the data size.
    u32(quint32(36 + samples.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(SampleRate);
    // Byte rate is the sample rate × 2 bytes (mono, 16-bit); the block align is 2 and there are 16
    // bits per sample.
    u32(SampleRate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(samples.size()));
    wav.append(samples);
    return wav;
}

bool HasSoundOutput()
{
    // The tests and the picture tool draw offscreen; there is nobody to hear there.
    return QGuiApplication::platformName() != QStringLiteral("offscreen");
}

} // namespace

VerdictSound::VerdictSound(QObject *parent) : QObject(parent) {}
VerdictSound::~VerdictSound() = default;

// last_ is recorded before the platform check, so lastCue() reports the cue even offscreen. When
// sound is disabled it records None.
void VerdictSound::Play(Cue cue)
{
    last_ = enabled_ ? cue : Cue::None;
    if (!enabled_ || cue == Cue::None || !HasSoundOutput())
        return;
    if (QSoundEffect *effect = Effect(cue))
        effect->play();
}

QSoundEffect *VerdictSound::Effect(Cue cue)
{
    // The files and effects are made on the first cue to play, once. If the temporary directory is
    // invalid, files_ stays set with every effect null, and no cue sounds for this object's life.
    if (!files_) {
        files_ = std::make_unique<QTemporaryDir>();
        if (!files_->isValid())
            return nullptr;
        const auto make = [this](const char *name, const QByteArray &wav) -> QSoundEffect * {
            QFile file(files_->filePath(QString::fromLatin1(name)));
            // A failed write leaves only that cue's effect null; the other cues are still made.
            if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
                return nullptr;
            // Parented to this object, so the effects are deleted with it.
            auto *effect = new QSoundEffect(this);
            effect->setSource(QUrl::fromLocalFile(file.fileName()));
            return effect;
        };
        pass_ = make("pass.wav", Wav({{1320, 350, 0}}));
        // Three 220 ms tones at 330 Hz, with 90 ms gaps between them and none after the last.
        fail_ = make("fail.wav", Wav({{330, 220, 90}, {330, 220, 90}, {330, 220, 0}}));
        attention_ = make("attention.wav", Wav({{880, 150, 100}, {880, 150, 0}}));
    }
    switch (cue) {
    case Cue::Pass:
        return pass_;
    case Cue::Fail:
        return fail_;
    case Cue::Attention:
        return attention_;
    case Cue::None:
        break;
    }
    return nullptr;
}
