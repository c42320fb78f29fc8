#!/usr/bin/env bash
# Plays a whole game on this machine, without the maker's server: the tests' scripted game
# server on loopback in its local-play mode (the client's own cards, shuffled; bots that play
# them) and the client pointed at it. "Google Login" opens the system browser at the local
# server, which sends it straight back signed in as a local test player. Installs what is
# missing and builds the program (not the tests) first. Settings of these games stay in
# build/local-play, apart from your own; the server's reports go to build/local-play/server.log.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QT_QPA_PLATFORM:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "play-local.sh: no display here (DISPLAY and WAYLAND_DISPLAY are unset): start it in a desktop session" >&2
    exit 1
fi
bash scripts/build.sh vendral
bash scripts/install-peers.sh

data=build/local-play
mkdir -p "$data"
chmod 700 "$data"
log="$data/server.log"
: >"$log"

# The server stops when its standard input closes: this script holds it open, so the server
# ends with the script. Its output goes to the log, so nothing has to keep reading it.
coproc SERVER { exec node tests/peer/orvanta_game_server.js '{"signIn":true,"localPlay":true,"goal":12}' >"$log" 2>&1; }
server_pid=$SERVER_PID
port=""
for _ in $(seq 200); do
  if [[ "$(head -n 1 "$log")" =~ \"listening\",\"port\":([0-9]+) ]]; then
    port="${BASH_REMATCH[1]}"
    break
  fi
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "play-local.sh: the local game server did not start; its output:" >&2
  cat "$log" >&2
  exit 1
fi
echo "play-local.sh: game server on http://127.0.0.1:$port (reports in $log)"

XDG_CONFIG_HOME="$PWD/$data/config" XDG_DATA_HOME="$PWD/$data/data" XDG_CACHE_HOME="$PWD/$data/cache" \
  VENDRAL_SERVICE_URL="http://127.0.0.1:$port" build/src/app/vendral "$@"
