#!/usr/bin/env bash
# Installs the Debian packages the build needs. Idempotent: with everything present it only checks.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev libqt6sql6-sqlite sqlite3 qt6-declarative-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-window
  qml6-module-qtquick-layouts qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qt6-svg-dev qt6-scxml-dev qt6-serialport-dev qt6-tools-dev qt6-l10n-tools
  liblua5.3-dev libarchive-dev libarchive-tools zlib1g-dev libfmt-dev libboost-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  ffmpeg
  libgtest-dev libgmock-dev libbenchmark-dev
  # SQLite's headers: the yardstick of the object database's commit benchmark.
  libsqlite3-dev
  python3-ephem python3-dateutil tzdata
  # The independent SigV4 implementation that checks the S3 request signatures in the tests.
  python3-botocore
  # The E1.20 RDM enumerations the IO-module API's RDM constants are checked against.
  libola-dev
  # Makes the certificate authority and server certificates of the loopback TLS tests.
  openssl
  # Noto Sans compiled into the application: four faces in -core, the Light face in -extra.
  fonts-noto-core fonts-noto-extra
  # The default family of the touch-interface controls, which the touch engine's tests draw.
  fonts-dejavu-core
)
# clang and its libFuzzer runtime build the fuzz targets (KORVEL_BUILD_FUZZERS); the
# tests replay the fuzz findings with the ordinary compiler and do not need them.
if [ "${KORVEL_FUZZ:-0}" = 1 ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
