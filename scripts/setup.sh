#!/bin/sh
# Installs the Debian packages listed in scripts/packages.txt that are missing,
# then configures and builds the project into build/. Used by ./play and ./check.
#   STOMPTOWN_SETUP=play   only what plays: the "[play]" packages, and a fresh build dir is
#                          configured without the tests and benchmarks (one ./check made
#                          keeps them; then only the programs are built)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
PLAY_ONLY=""
if [ "${STOMPTOWN_SETUP:-}" = "play" ]; then PLAY_ONLY=1; fi
if [ -n "$PLAY_ONLY" ]; then
  PKGS=$(sed '/^# \[check\]/,$d' "$ROOT/scripts/packages.txt" | grep -v '^#' | grep -v '^$')
else
  PKGS=$(grep -v '^#' "$ROOT/scripts/packages.txt" | grep -v '^$')
fi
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
# A compiler other than the default (./check's second build): CC and CXX, e.g. clang-14.
COMPILERS=""
if [ -n "${STOMPTOWN_CXX:-}" ]; then COMPILERS="-DCMAKE_C_COMPILER=${STOMPTOWN_CC:-cc} -DCMAKE_CXX_COMPILER=$STOMPTOWN_CXX"; fi
# What to build: a player's build leaves the tests and benchmarks out (they need GoogleTest
# and Google Benchmark); ./check turns them on in a build dir ./play made.
if [ -n "$PLAY_ONLY" ]; then PARTS="-DSTOMPTOWN_BUILD_TESTS=OFF -DSTOMPTOWN_BUILD_BENCHMARKS=OFF"
else PARTS="-DSTOMPTOWN_BUILD_TESTS=ON -DSTOMPTOWN_BUILD_BENCHMARKS=ON"; fi
if [ ! -f "$BUILD/build.ninja" ]; then
  # shellcheck disable=SC2086
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${STOMPTOWN_BUILD_TYPE:-RelWithDebInfo}" $WERROR $PARTS $COMPILERS
else
  if [ -n "$WERROR" ] && ! grep -qx "STOMPTOWN_WERROR:BOOL=$STOMPTOWN_WERROR" "$BUILD/CMakeCache.txt"; then
    cmake -S "$ROOT" -B "$BUILD" "$WERROR"
  fi
  if [ -z "$PLAY_ONLY" ] && ! grep -qx "STOMPTOWN_BUILD_TESTS:BOOL=ON" "$BUILD/CMakeCache.txt"; then
    # shellcheck disable=SC2086
    cmake -S "$ROOT" -B "$BUILD" $PARTS
  fi
fi
if [ -n "$PLAY_ONLY" ]; then
  cmake --build "$BUILD" --parallel "$(nproc)" --target stomptown stomptown-server
else
  cmake --build "$BUILD" --parallel "$(nproc)"
fi
