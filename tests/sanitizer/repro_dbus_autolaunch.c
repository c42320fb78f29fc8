// libdbus leaks the buffer it reads the launcher's answer into when it autolaunches a session
// bus under X (no DBUS_SESSION_BUS_ADDRESS, a DISPLAY set). The tests give their programs a
// bus address instead, so this is never reached. Not built by CI; build and run with:
//   gcc -g -fsanitize=address repro_dbus_autolaunch.c $(pkg-config --cflags --libs dbus-1) -o /tmp/repro &&
//   env -u DBUS_SESSION_BUS_ADDRESS DISPLAY=:987 ASAN_OPTIONS=fast_unwind_on_malloc=0 /tmp/repro
#include <dbus/dbus.h>
#include <stdio.h>

int main(void)
{
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    if (bus) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
    } else {
        printf("no session bus: %s\n", error.message);
    }
    dbus_error_free(&error);
    dbus_shutdown();
    return 0;
}
