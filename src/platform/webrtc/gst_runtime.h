#pragma once
// What the GStreamer voice classes share: one-time initialisation, device look-ups,
// reading the level element's messages and the descriptions of the pipelines they build.

#include <QByteArray>
#include <QString>

#include <gst/gst.h>

#include <optional>

struct GstVoiceOptions;

namespace gst_voice {

// Initialises GStreamer once; false (with the reason) when it cannot start.
bool ensureInitialized(QString* error = nullptr);

// Whether the system lists a device of the class ("Audio/Source", "Audio/Sink").
bool hasDevice(const char* deviceClass);
// A source element for the first input device, or nullptr.
GstElement* createFirstDeviceElement(const char* deviceClass);

// The RMS of the first channel of a "level" element message, in dB.
std::optional<double> levelRmsDb(GstMessage* message);

// The text of an error message on a bus.
QString errorText(GstMessage* message);

// The caps every send branch produces and every receiver expects.
inline constexpr const char* kOpusRtpCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";
// The raw audio the capture hands to the encoders.
inline constexpr const char* kCaptureCaps =
    "audio/x-raw,format=S16LE,rate=48000,channels=1,layout=interleaved";

// The pipeline descriptions the connection and the capture build, kept in one place so the
// warm-up loads exactly what they use.
// The send branch of a connection: the capture's buffers, encoded and payloaded.
QByteArray sendBranchDescription();
// The receive branch of a connection: decoded, measured and played by `sink`.
QByteArray receiveBranchDescription(const GstVoiceOptions& options, const QString& sink);
// What follows the input in the capture: conversion, the track's volume and level, the app sink.
QByteArray captureTailDescription(const GstVoiceOptions& options);

} // namespace gst_voice
