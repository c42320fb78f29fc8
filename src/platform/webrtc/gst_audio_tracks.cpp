/*
 * Wraps a GStreamer volume element as an AudioTrack that holds its own reference: setEnabled sets
 * the element's mute property, while muted() only tells whether audio has come yet, and
 * onFirstAudio emits firstAudio once for a track that started muted.
 */
#include "platform/webrtc/gst_audio_tracks.h"

GstAudioTrack::GstAudioTrack(QString id, GstElement* volume, bool startsMuted, QString kind, QObject* parent)
    : AudioTrack(parent), m_id(std::move(id)), m_kind(std::move(kind)),
      m_volume(volume ? GST_ELEMENT(gst_object_ref(volume)) : nullptr), m_muted(startsMuted)
{
}

GstAudioTrack::~GstAudioTrack()
{
    if (m_volume)
        gst_object_unref(m_volume);
}

void GstAudioTrack::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (m_volume)
        g_object_set(m_volume, "mute", enabled ? FALSE : TRUE, nullptr);
}

void GstAudioTrack::onFirstAudio()
{
    const bool wasMuted = m_muted;
    m_muted = false;
    if (wasMuted)
        emit firstAudio();
}
