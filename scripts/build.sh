#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
#   scripts/build.sh              everything: the program, the tools and every test
#   scripts/build.sh vendral ...  only the targets named and what they need
# build/ is always configured the same way (tests included), so building a few targets never
# leaves it unable to build and run the whole suite afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
if [ $# -gt 0 ]; then
  cmake --build build -j "$(nproc)" --target "$@"
else
  cmake --build build -j "$(nproc)"
fi
