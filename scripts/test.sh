#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/check-format.sh
bash scripts/check-coroutines.sh
# The scripted Socket.IO peer; reinstalled only when its lock file changes.
peer=tests/peer
if [ ! -f "$peer/node_modules/.package-lock.json" ] || ! cmp -s "$peer/package-lock.json" "$peer/node_modules/.vendral-lock"; then
  npm ci --prefix "$peer" --no-audit --no-fund --loglevel=error
  cp "$peer/package-lock.json" "$peer/node_modules/.vendral-lock"
fi
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
# The session and application tests once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (scripts/test-sanitized.sh builds only what they need).
bash scripts/test-sanitized.sh -L '^(session|app)$'
