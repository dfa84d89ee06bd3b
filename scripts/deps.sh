#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Belmiq need, and the npm
# packages of the room tests' official media client (tests/official_client, at the versions of
# its lock file). Quick when everything is present: apt-get and npm run only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config clang libclang-rt-14-dev lld
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-websockets-dev
  qt6-multimedia-dev qt6-httpserver-dev qt6-image-formats-plugins qt6-tools-dev
  libqt6opengl6-dev libgl-dev qt6-qpa-plugins
  qcoro-qt6-dev nlohmann-json3-dev libssl-dev libargon2-dev qtkeychain-qt6-dev
  libqrencode-dev libgtest-dev libgmock-dev libbenchmark-dev libicu-dev libharfbuzz-dev
  fonts-inter fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji xvfb xauth openssl
  libx11-dev libxi-dev libxtst-dev qt6-translations-l10n
  # The emoji picker's Unicode catalogue is read from emoji-test.txt at build time.
  unicode-data
  # The WebRTC engine: webrtcbin is driven through GObject signals and properties by name, so
  # only core GStreamer and gst/sdp headers are needed, not the -bad development package
  # (which would pull in OpenCV's development packages).
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  gstreamer1.0-pulseaudio
  # The voice benchmark plays and records through a sound server of its own.
  pulseaudio
  # H.264 and AAC for video and audio attachments.
  gstreamer1.0-libav
  # The media-server signalling protocol is protobuf; its C++ is generated at build time.
  libprotobuf-dev protobuf-compiler
  # The animated avatar bake encodes GIF89a with libgif.
  libgif-dev
  # The launch benchmark (bench/first_frame.sh) watches the screen with XDamage and keeps the
  # stored session in a keyring of its own.
  libxdamage-dev gnome-keyring
)
# The room tests run the media server's official client SDK under Node. A Node that did not come
# from Debian's packages (one that brings its own npm) is kept.
command -v node >/dev/null || packages+=(nodejs)
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "[deps] installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # Another apt or dpkg (an unattended upgrade, a second terminal) may hold the package lock:
  # apt waits for it up to the timeout, and a failed run is tried again a few times.
  apt_get() {
    local attempt
    for attempt in 1 2 3 4 5; do
      "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=120 "$@" && return 0
      echo "[deps] apt-get $1 failed (attempt $attempt of 5; another package manager may hold the lock); trying again in 15 s" >&2
      sleep 15
    done
    return 1
  }
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The official client's packages, exactly as the lock file pins them; a changed lock installs again.
official_client="$(cd "$(dirname "$0")/../tests/official_client" && pwd)"
installed_lock="$official_client/node_modules/.belmiq-installed-lock.json"
if ! cmp -s "$official_client/package-lock.json" "$installed_lock"; then
  echo "[deps] installing the official media client's npm packages in $official_client"
  attempt=1
  until npm ci --prefix "$official_client" --no-audit --no-fund --loglevel=error; do
    ((attempt < 3)) || exit 1
    echo "[deps] npm ci failed (attempt $attempt of 3); trying again in 15 s" >&2
    sleep 15
    ((attempt++))
  done
  cp "$official_client/package-lock.json" "$installed_lock"
fi
