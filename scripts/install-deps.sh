#!/usr/bin/env bash
# Installs every Debian 12 package that building, testing and running the program needs.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-5compat-dev
  qt6-l10n-tools libgl-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qt-labs-platform qml6-module-qt5compat-graphicaleffects qml6-module-qtqml
  qml6-module-qtquick-shapes qml6-module-qtquick-dialogs libqt6svg6 qt6-svg-dev
  qml6-module-qttest xvfb xdotool imagemagick
  libpolyclipping-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-ezdxf python3-shapely poppler-utils openssl
  fonts-inter fonts-noto-cjk
  # The symbol glyphs of the jobs table's buttons (such as the duplicate button's two joined
  # squares) are in none of the fonts above; the system font fallback finds them here.
  fonts-symbola
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
# Progress goes to standard error, like the build's: the standard output of scripts/run.sh is
# the program's.
$SUDO apt-get update -q >&2
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
