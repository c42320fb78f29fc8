#pragma once
// The audio capture: one pipeline (input, conversion to 48 kHz mono, the track's volume
// and level, an app sink) whose buffers are handed to the app source of every
// connection that sends the track.

#include "platform/webrtc/gst_audio_tracks.h"
#include "platform/webrtc/gst_ui_bridge.h"
#include "platform/webrtc/gst_voice_options.h"
#include "platform/webrtc/peer_connection.h"

#include <gst/gst.h>

#include <memory>
#include <mutex>
#include <vector>

class GstLocalAudioStream : public LocalAudioStream {
    Q_OBJECT
public:
    ~GstLocalAudioStream() override;

    // Opens the input and waits for its first sound; none (with the reason) on failure.
    static QCoro::Task<CaptureResult> open(GstVoiceOptions options);

    QString id() const override { return m_id; }
    QList<AudioTrack*> tracks() const override;
    void release() override;

    // Connections register the app source that feeds their encoder (any thread).
    void addSink(GstElement* appsrc);
    void removeSink(GstElement* appsrc);

signals:
    // Once: the first sound arrived (empty error) or the input failed first.
    void opened(const QString& error);

private:
    GstLocalAudioStream();
    bool build(GstElement* source, const GstVoiceOptions& options, QString* error);
    void finishOpening(const QString& error);
    // The input delivered a buffer (its notice may still be on its way to this thread).
    bool heardSound() const;

    struct Fanout {
        std::mutex mutex;
        std::vector<GstElement*> sinks;
        bool sawBuffer = false;
    };

    QString m_id;
    GstElement* m_pipeline = nullptr;
    GstElement* m_level = nullptr;
    GstAudioTrack* m_track = nullptr;
    GstUiBridgePtr m_bridge;
    std::shared_ptr<Fanout> m_fanout = std::make_shared<Fanout>();
    bool m_started = false;
    bool m_released = false;
};
