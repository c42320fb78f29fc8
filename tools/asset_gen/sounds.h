#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One synthesised sound effect: its file name under assets/sounds/ (with .mp3) and samples.
struct SoundEffect {
    QString fileName;
    QVector<float> samples; // mono, kSampleRate, peak-limited and loudness-normalised
};

inline constexpr int kSampleRate = 44100;

QVector<SoundEffect> synthesiseSounds();
// A 16-bit mono PCM WAV file of the samples.
QByteArray wavBytes(const QVector<float>& samples);
