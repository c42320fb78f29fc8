/*
 * Implements the helpers the GStreamer voice classes share. Initialisation runs once per process.
 * Device look-ups go through a device monitor that each call creates and releases. It also parses
 * level and error bus messages and builds the pipeline descriptions from the options. Each helper
 * frees the GLib objects it receives before it returns.
 */
#include "platform/webrtc/gst_runtime.h"

#include "platform/webrtc/gst_voice_options.h"

#include <mutex>

namespace gst_voice {

bool ensureInitialized(QString* error)
{
    // The first call's outcome is kept in statics. Later calls only copy the stored reason, so a
    // failed initialisation is not attempted again.
    static std::once_flag once;
    static bool ok = false;
    static QString failure;
    std::call_once(once, [] {
        GError* err = nullptr;
        ok = gst_init_check(nullptr, nullptr, &err);
        if (!ok)
            failure = err ? QString::fromUtf8(err->message) : QStringLiteral("GStreamer could not start");
        if (err)
            g_error_free(err);
    });
    if (!ok && error)
        *error = failure;
    return ok;
}

namespace {
GList* devicesOf(const char* deviceClass)
{
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, deviceClass, nullptr);
    GList* devices = gst_device_monitor_get_devices(monitor);
    gst_object_unref(monitor);
    return devices;
}
} // namespace

bool hasDevice(const char* deviceClass)
{
    GList* devices = devicesOf(deviceClass);
    const bool any = devices != nullptr;
    // Freeing the list unrefs every device in it. An empty result is a null list, which reads as
    // no device.
    g_list_free_full(devices, gst_object_unref);
    return any;
}

GstElement* createFirstDeviceElement(const char* deviceClass)
{
    GList* devices = devicesOf(deviceClass);
    GstElement* element = nullptr;
    // Only the first listed device is used. Its element is created before the list drops its
    // references.
    if (devices)
        element = gst_device_create_element(GST_DEVICE(devices->data), nullptr);
    g_list_free_full(devices, gst_object_unref);
    return element;
}

std::optional<double> levelRmsDb(GstMessage* message)
{
    const GstStructure* s = gst_message_get_structure(message);
    if (!s || !gst_structure_has_name(s, "level"))
        return std::nullopt;
    const GValue* value = gst_structure_get_value(s, "rms");
    if (!value)
        return std::nullopt;
    // The level element still posts GValueArray.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    auto* array = static_cast<GValueArray*>(g_value_get_boxed(value));
    // A missing or empty array gives none instead of a value.
    if (!array || array->n_values == 0)
        return std::nullopt;
    const double db = g_value_get_double(g_value_array_get_nth(array, 0));
    G_GNUC_END_IGNORE_DEPRECATIONS
    return db;
}

QString errorText(GstMessage* message)
{
    GError* err = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &err, &debug);
    QString text = err ? QString::fromUtf8(err->message) : QStringLiteral("unknown error");
    if (err)
        g_error_free(err);
    g_free(debug);
    return text;
}

namespace {
qint64 levelIntervalNs(const GstVoiceOptions& options)
{
    // Converts milliseconds to the nanoseconds the level element expects, for example 100 ms gives
    // 100000000. The value is widened to qint64 before multiplying so that large intervals do not
    // overflow int.
    return qint64(options.levelIntervalMs) * 1000000;
}
} // namespace

QByteArray sendBranchDescription()
{
    return QByteArrayLiteral(
        "appsrc name=src format=time is-live=true do-timestamp=true block=false max-bytes=96000 ! "
        "audioconvert ! opusenc audio-type=voice ! rtpopuspay pt=111 ! capsfilter name=rtpcaps");
}

QByteArray receiveBranchDescription(const GstVoiceOptions& options, const QString& sink)
{
    // %1 is the level interval in nanoseconds, and %2 is the sink description, inserted as it
    // stands.
    return QStringLiteral("rtpopusdepay ! opusdec name=dec ! audioconvert ! audioresample ! "
                          "volume name=rvol ! level name=rlevel post-messages=true interval=%1 ! %2")
        .arg(levelIntervalNs(options))
        .arg(sink)
        .toUtf8();
}

QByteArray captureTailDescription(const GstVoiceOptions& options)
{
    // The capture caps fix the audio to mono 48 kHz S16LE before volume and level. The app sink
    // keeps at most eight buffers and drops older ones, so a slow reader does not hold back the
    // input.
    return QStringLiteral("audioconvert ! audioresample ! %1 ! volume name=vol ! "
                          "level name=llevel post-messages=true interval=%2 ! "
                          "appsink name=out sync=false max-buffers=8 drop=true")
        .arg(QString::fromLatin1(kCaptureCaps))
        .arg(levelIntervalNs(options))
        .toUtf8();
}

} // namespace gst_voice
