#!/usr/bin/env bash
# Installs the npm packages of the scripted servers under tests/peer from their committed lock
# file; again only when the lock file changed.
set -euo pipefail
cd "$(dirname "$0")/.."
peer=tests/peer
if [ ! -f "$peer/node_modules/.package-lock.json" ] || ! cmp -s "$peer/package-lock.json" "$peer/node_modules/.vendral-lock"; then
  npm ci --prefix "$peer" --no-audit --no-fund --loglevel=error
  cp "$peer/package-lock.json" "$peer/node_modules/.vendral-lock"
fi
