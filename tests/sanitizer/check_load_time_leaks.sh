#!/usr/bin/env bash
# LeakSanitizer can only match one frame of a stack, and GLib's frames carry no names in the
# stripped library, so the one leak made while a library loads (GLib's first quark array: one
# object of 2,048 pointers, 16,384 bytes, from its constructor) is listed by the loader's frame
# `_dl_init` (tests/sanitizer/repro_glib_quarks.c). That entry would hide any other library's or
# our own load-time leak as well. This reads the suppression counts each test printed (CTest's
# log of the run, with print_suppressions=1) and fails when the loader's entry hid anything else.
# Usage: check_load_time_leaks.sh LastTest.log
set -euo pipefail
log=$1
[ -f "$log" ] || { echo "check_load_time_leaks: no test log at $log" >&2; exit 1; }
awk '
  / Testing: / { test = $NF }
  $3 == "_dl_init" && $1 ~ /^[0-9]+$/ && $2 ~ /^[0-9]+$/ {
    if ($1 != 1 || $2 != 16384) {
      printf "%s: the loader'\''s suppression hid %s leak(s) of %s bytes; only GLib'\''s first quark array (1 of 16384 bytes) is expected\n", test, $1, $2
      bad = 1
    }
  }
  END { exit bad }
' "$log" >&2
