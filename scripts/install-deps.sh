#!/usr/bin/env bash
# Installs what building, running and testing Vendral needs on Debian 12, and nothing
# that is already there. Every Debian package the project uses is named here, once.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang-format-14
  # Qt 6.4 and QCoro
  qt6-base-dev qt6-base-dev-tools qt6-websockets-dev qt6-httpserver-dev qt6-svg-dev
  qt6-image-formats-plugins qt6-l10n-tools libqt6svg6 qcoro-qt6-dev libgl-dev
  # the toolkit's own texts (context menus, file dialog) in Korean, Japanese and Chinese
  qt6-translations-l10n
  # voice: GStreamer 1.22 with webrtcbin and libnice
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  gstreamer1.0-tools iproute2
  # sound effects and splash
  libsdl2-dev libsdl2-mixer-dev librlottie-dev
  # fonts: CJK text, icons and the colour emoji some texts carry
  fonts-noto-cjk fonts-dejavu-core fonts-material-design-icons-iconfont fonts-noto-color-emoji
  # generating the sound effects
  sox libsox-fmt-mp3 lame
  # offscreen rendering and screenshots
  xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
# Node.js runs the test peers; a machine may already carry its own build of it.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
