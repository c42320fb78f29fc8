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
# The session tests once more, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (scripts/test-sanitized.sh builds only what they need).
bash scripts/test-sanitized.sh -L '^session$'
