#!/usr/bin/env bash
# Fails, listing the files, when a C++ source under src, tests, bench, tools or fuzz
# differs from .clang-format. Fix with: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- \
  'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'tools/*.cpp' 'tools/*.h' 'fuzz/*.cpp' 'fuzz/*.h' | grep -v '/node_modules/')
[ ${#files[@]} -gt 0 ] || exit 0
# One clang-format run over every file; each difference is reported as FILE:LINE:COL.
mapfile -t unformatted < <(clang-format-14 --dry-run "${files[@]}" 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: \(warning\|error\): .*/\1/p' | sort -u)
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "These files differ from .clang-format (clang-format-14 -i FILE):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
