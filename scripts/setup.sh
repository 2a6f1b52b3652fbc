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
# STOMPTOWN_WERROR=ON (set by ./check) makes warnings errors; unset, the build dir keeps what
# it was configured with, so ./play after ./check does not rebuild everything.
WERROR=""
if [ -n "${STOMPTOWN_WERROR:-}" ]; then WERROR="-DSTOMPTOWN_WERROR:BOOL=$STOMPTOWN_WERROR"; fi
if [ ! -f "$BUILD/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${STOMPTOWN_BUILD_TYPE:-RelWithDebInfo}" $WERROR
elif [ -n "$WERROR" ] && ! grep -qx "STOMPTOWN_WERROR:BOOL=$STOMPTOWN_WERROR" "$BUILD/CMakeCache.txt"; then
  cmake -S "$ROOT" -B "$BUILD" "$WERROR"
fi
cmake --build "$BUILD" --parallel "$(nproc)"
