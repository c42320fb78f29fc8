#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer into build-sanitized/ and
# runs them through CTest. Arguments go to ctest and choose the tests (e.g. `-L session -L app`,
# `-R tst_event_socket`); only those tests' executables and the program are built. No arguments:
# everything is built and the whole suite runs. The normal build/ folder is not touched.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VENDRAL_SANITIZED_BUILD_DIR:-build-sanitized}
jobs=${VENDRAL_SANITIZED_JOBS:-$(nproc)}
flags="-fsanitize=address,undefined -fno-omit-frame-pointer"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# -O1 -g1: line tables are all a report's stacks need, and the build costs far less than -O2 -g.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  "-DCMAKE_EXE_LINKER_FLAGS=$flags" "-DCMAKE_SHARED_LINKER_FLAGS=$flags" >/dev/null
if [ $# -gt 0 ]; then
  # CTest names a test <area>.<executable>; build just those executables.
  mapfile -t targets < <(ctest --test-dir "$dir" -N "$@" | sed -n 's/^ *Test *#[0-9]*: *[^ ]*\.\([^. ]*\)$/\1/p')
  if [ ${#targets[@]} -eq 0 ]; then
    echo "test-sanitized: no test matches: $*" >&2
    exit 1
  fi
  # Application tests start the program itself a second time.
  cmake --build "$dir" -j "$jobs" --target vendral "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi

bash scripts/install-peers.sh

supp=$PWD/tests/sanitizer
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
# The system's libraries (Qt, GLib, GStreamer) are built without frame pointers, so the fast
# unwinder ends an allocation's stack at their first frame: a report would not say who made the
# leak, and a suppression could not name the library's frame. The full unwinder costs about a
# third more time on the widget tests and nearly twice as much on the voice tests.
#
# intercept_tls_get_addr=0: the leak checker guesses the bounds of each thread's dynamic TLS
# (the TLS of modules loaded with dlopen(), as GStreamer's plugins are) from 16 bytes in front
# of the block, where an older glibc kept a header. This glibc (2.36) takes the block from the
# program's malloc, so those bytes are ASan's chunk header: a block that lands 16 bytes past a
# page boundary gets garbage bounds, and their scan crashes the checker at exit ("Tracer caught
# signal 11 ... LeakSanitizer has encountered a fatal error"), at random, in whichever process
# a block landed so. No thread ending under the check is needed for it:
# tests/sanitizer/repro_dynamic_tls_guess.c crashes with one parked thread, every run.
# Off, the checker still finds those blocks: they are heap blocks held by the thread's TLS
# vector, and for the main thread, whose first vector the loader made, LeakSanitizer's built-in
# suppression of what __tls_get_addr allocates counts their contents as in use. So what a
# living thread keeps in a module's dynamic TLS counts as in use, as with the guessed bounds,
# and what it lost is still reported (the repro shows both). What the setting can hide is a
# leak of a dynamic TLS block itself, which that built-in suppression hides either way; a
# garbage range that does not crash could hide far more, counting whatever it covers as in use.
export ASAN_OPTIONS=detect_leaks=1:check_initialization_order=1:halt_on_error=1:fast_unwind_on_malloc=0:intercept_tls_get_addr=0
# Each test prints the suppressions it used, so the run can tell what the loader's entry hid.
export LSAN_OPTIONS=suppressions=$supp/lsan.supp:print_suppressions=1
export UBSAN_OPTIONS=suppressions=$supp/ubsan.supp:print_stacktrace=1:halt_on_error=1
status=0
# A passed test's whole output is kept in the log (the counts come last), not just its first KiB.
ctest --test-dir "$dir" --output-on-failure --test-output-size-passed 50000000 \
  -j "${VENDRAL_SANITIZED_CTEST_JOBS:-$(nproc)}" "$@" || status=$?
bash "$supp/check_load_time_leaks.sh" "$dir/Testing/Temporary/LastTest.log" || status=1
exit $status
