#!/bin/sh
# Installs the Debian packages listed in scripts/packages.txt that are missing,
# then configures and builds the project into build/. Used by ./play and ./check.
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PKGS=$(grep -v '^#' "$ROOT/scripts/packages.txt" | grep -v '^$')
MISSING=""
for p in $PKGS; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    MISSING="$MISSING $p"
  fi
done
if [ -n "$MISSING" ]; then
  echo "setup: installing$MISSING"
  SUDO=""
  if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends $MISSING
fi
BUILD="${STOMPTOWN_BUILD_DIR:-$ROOT/build}"
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${STOMPTOWN_BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$BUILD" --parallel "$(nproc)"
