#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/check-format.sh
bash scripts/check-coroutines.sh
bash scripts/install-peers.sh
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
# The session and application tests once more, built with AddressSanitizer and UBSan: they hold
# the connection's and the page's lifetimes, where a use-after-free or a leak would hide. Any
# report fails the run. Arguments choose a subset of the normal run only, so then it is skipped.
# Half as many side by side as the normal run: the sanitizers slow every test about threefold,
# and the application tests' waits are sized for a machine that is not overloaded.
if [ $# -eq 0 ]; then
  VENDRAL_SANITIZED_CTEST_JOBS=${VENDRAL_SANITIZED_CTEST_JOBS:-$((($(nproc) + 1) / 2))} \
    bash scripts/test-sanitized.sh -L '^(session|app)$'
fi
