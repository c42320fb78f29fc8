#!/usr/bin/env bash
# Fails, listing each place, when a statement under src, tests, bench, tools or fuzz suspends on
# co_await while it holds a braced temporary or a capturing lambda (see check-coroutines.pl).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
  'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h' | grep -v '/node_modules/')
[ ${#files[@]} -gt 0 ] || exit 0
mapfile -t files < <(grep -l 'co_await' "${files[@]}" || true)
[ ${#files[@]} -gt 0 ] || exit 0
if ! perl scripts/check-coroutines.pl "${files[@]}" >&2; then
  echo "Name these values before the co_await (g++ 12 destroys such temporaries twice)." >&2
  exit 1
fi
