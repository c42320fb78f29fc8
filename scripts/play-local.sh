#!/usr/bin/env bash
# Plays a whole game on this machine, without the maker's server: the small scripted game
# server of the tests on loopback (your room with one bot, a short game), and the client
# pointed at it. "Sign in with Google" comes straight back signed in as a local test player
# (the system browser opens the local server's page for a moment). Installs what is missing
# and builds first. Settings of these games stay in build/local-play, apart from your own.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "play-local.sh: no display here (DISPLAY and WAYLAND_DISPLAY are unset): start it in a desktop session" >&2
    exit 1
fi
bash scripts/build.sh
bash scripts/install-peers.sh

# The server stops when its standard input closes: this script holds it open, so the server
# ends with the script.
coproc SERVER { exec node tests/peer/orvanta_game_server.js '{"signIn":true,"goal":12}'; }
port=""
while read -r -t 20 line <&"${SERVER[0]}"; do
  if [[ "$line" =~ \"listening\",\"port\":([0-9]+) ]]; then
    port="${BASH_REMATCH[1]}"
    break
  fi
done
if [ -z "$port" ]; then
  echo "play-local.sh: the local game server did not start" >&2
  exit 1
fi
# Its reports are not needed here; reading them keeps its output pipe from filling.
cat <&"${SERVER[0]}" >/dev/null &
echo "play-local.sh: game server on http://127.0.0.1:$port"

data=build/local-play
mkdir -p "$data"
chmod 700 "$data"
XDG_CONFIG_HOME="$PWD/$data/config" XDG_DATA_HOME="$PWD/$data/data" XDG_CACHE_HOME="$PWD/$data/cache" \
  VENDRAL_SERVICE_URL="http://127.0.0.1:$port" build/src/app/vendral "$@"
