#!/usr/bin/env bash
# Installs what is missing, builds the program (not the tests), and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display here (DISPLAY and WAYLAND_DISPLAY are unset): start it in a desktop session, or with QT_QPA_PLATFORM=offscreen for a window nobody sees" >&2
    exit 1
fi
bash scripts/build.sh vendral
exec build/src/app/vendral "$@"
