#pragma once
// What the GStreamer voice classes share: one-time initialisation, device look-ups and
// reading the level element's messages.

#include <QString>

#include <gst/gst.h>

#include <optional>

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

} // namespace gst_voice
