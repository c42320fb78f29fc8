// GStreamer's PulseAudio device provider leaks its PulseAudio main loop and context when no
// PulseAudio server answers its probe (the failed connect returns without freeing them).
// Not built by CI; build and run with:
//   gcc -g -fsanitize=address repro_gst_pulse_probe.c $(pkg-config --cflags --libs gstreamer-1.0) -o
//   /tmp/repro && mkdir -p /tmp/no-pulse && env -u PULSE_SERVER XDG_RUNTIME_DIR=/tmp/no-pulse
//   ASAN_OPTIONS=fast_unwind_on_malloc=0 /tmp/repro
#include <gst/gst.h>

int main(int argc, char** argv)
{
    gst_init(&argc, &argv);
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", NULL);
    GList* devices = gst_device_monitor_get_devices(monitor);
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    gst_deinit();
    return 0;
}
