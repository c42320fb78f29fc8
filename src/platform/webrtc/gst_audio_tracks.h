#pragma once
// The GStreamer tracks: a capture's track (its volume element silences what is sent,
// before the encoders) and a received track (its volume element silences playback).

#include "platform/webrtc/peer_connection.h"

#include <gst/gst.h>

class GstAudioTrack : public AudioTrack {
    Q_OBJECT
public:
    // Takes a reference to `volume`.
    GstAudioTrack(QString id, GstElement* volume, bool startsMuted, QString kind = QStringLiteral("audio"),
                  QObject* parent = nullptr);
    ~GstAudioTrack() override;

    QString id() const override { return m_id; }
    QString kind() const override { return m_kind; }
    bool enabled() const override { return m_enabled; }
    void setEnabled(bool enabled) override;
    bool muted() const override { return m_muted; }

    // Called on the UI thread with what the pipeline measured.
    void onLevel(double db) { reportLevel(db); }
    void onFirstAudio();

private:
    QString m_id;
    QString m_kind;
    GstElement* m_volume;
    bool m_enabled = true;
    bool m_muted;
};
