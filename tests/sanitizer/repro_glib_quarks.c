// GLib keeps its quark names in an array that it replaces by a larger copy every 2,048 quarks
// and, by design, never frees the old one (readers look it up without a lock). The first array
// is made by GLib's constructor as the library loads: with 3,000 quarks the one leak reported is
// that array, 16,384 bytes in 1 object, whose stack ends g_malloc, two unnamed GLib frames,
// call_init, _dl_init. Not built by CI; build and run with:
//   gcc -g -fsanitize=address repro_glib_quarks.c $(pkg-config --cflags --libs glib-2.0) -o /tmp/repro &&
//   ASAN_OPTIONS=fast_unwind_on_malloc=0 /tmp/repro
#include <glib.h>
#include <stdio.h>

int main(void)
{
    char name[32];
    for (int i = 0; i < 3000; ++i) {
        snprintf(name, sizeof name, "quark-%d", i);
        g_quark_from_string(name);
    }
    return 0;
}
