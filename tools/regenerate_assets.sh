#!/usr/bin/env bash
# Draws every image and synthesises every sound again into assets/, with the pass phrase and
# fallback seed of the given build folder (default build-assets). Run it after changing
# VENDRAL_ASSET_PASSPHRASE or VENDRAL_ASSET_FALLBACK_SEED, or after editing the generator.
#
#   tools/regenerate_assets.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-assets}"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S . -B "$build" -G Ninja >/dev/null
fi
cmake --build "$build" --target vendral_asset_gen
gen="$build/tools/vendral_asset_gen"
export QT_QPA_PLATFORM=offscreen

"$gen" images assets

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$gen" sounds "$work"
mkdir -p assets/sounds
for wav in "$work"/*.wav; do
  name="$(basename "$wav" .wav)"
  # Constant bit rate, mono, no ID3 tag: small files that every MP3 decoder reads.
  lame --quiet --noreplaygain -t -m m -b 96 --resample 44.1 "$wav" "assets/sounds/$name.mp3"
done
du -sh assets
