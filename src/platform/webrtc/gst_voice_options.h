#pragma once

#include <QString>
#include <QStringList>

// How the GStreamer voice stack reaches the machine.
struct GstVoiceOptions {
    // Pipeline description of the audio input (for example a test tone); empty: the
    // one in the environment variable VENDRAL_AUDIO_INPUT, else the first input device
    // (the capture fails when the machine has none).
    QString captureSource;
    // Pipeline description of the sink of received audio; empty: the system's output,
    // or a sink that discards when the machine has no output device.
    QString playbackSink;
    // The only addresses ICE gathers candidates on; empty: every interface, with
    // 127.0.0.1 added only when no other interface is up (the ICE library skips
    // loopback on its own).
    QStringList localAddresses;
    // How often the level elements measure, in milliseconds.
    int levelIntervalMs = 100;
    // How long the audio input may take to deliver its first sound.
    int captureStartTimeoutMs = 3000;
    // How long a connection waits for one of several STUN servers to answer before it
    // gathers candidates.
    int stunProbeTimeoutMs = 1500;
};
