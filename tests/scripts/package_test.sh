#!/bin/bash
# Builds the two .deb packages from a build dir, checks what they hold and depend on, unpacks
# them into a throwaway root and runs the installed programs from there.
#   package_test.sh BUILD_DIR WORK_DIR
# Exits 77 (skipped) when cpack or dpkg-deb is missing.
set -u
BUILD=$1
WORK=$2
fail() { echo "package_test: $*"; exit 1; }
command -v cpack >/dev/null && command -v dpkg-deb >/dev/null || { echo "package_test: no cpack/dpkg-deb"; exit 77; }
rm -rf "$WORK"
mkdir -p "$WORK/pkg" "$WORK/root" "$WORK/home"
( cd "$BUILD" && cpack -G DEB -B "$WORK/pkg" ) >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack failed"; }
GAME=$(ls "$WORK"/pkg/stomptown_*.deb 2>/dev/null | head -n 1)
SERVER=$(ls "$WORK"/pkg/stomptown-server_*.deb 2>/dev/null | head -n 1)
[ -n "$GAME" ] || fail "no game package in $(ls "$WORK/pkg")"
[ -n "$SERVER" ] || fail "no server package in $(ls "$WORK/pkg")"

# What each package holds.
dpkg-deb -c "$GAME" >"$WORK/game.list"
dpkg-deb -c "$SERVER" >"$WORK/server.list"
for f in ./usr/bin/stomptown ./usr/share/applications/stomptown.desktop \
         ./usr/share/icons/hicolor/48x48/apps/stomptown.png ./usr/share/icons/hicolor/256x256/apps/stomptown.png \
         ./usr/share/man/man6/stomptown.6.gz ./usr/share/stomptown/settings.example.json; do
  grep -q " $f\$" "$WORK/game.list" || fail "game package lacks $f"
done
for f in ./usr/bin/stomptown-server ./usr/lib/systemd/system/stomptown-server.service ./usr/share/man/man8/stomptown-server.8.gz; do
  grep -q " $f\$" "$WORK/server.list" || fail "server package lacks $f"
done
grep -q "stomptown-server" "$WORK/game.list" && fail "the game package holds the server"
grep -q "usr/bin/stomptown\$" "$WORK/server.list" && fail "the server package holds the game"

# Dependencies: the libraries the programs link, read from the binaries, and every one of them
# installed here (so the package installs on a machine like this one).
for deb in "$GAME" "$SERVER"; do
  DEPS=$(dpkg-deb -f "$deb" Depends)
  echo "$(basename "$deb"): Depends: $DEPS"
  case "$DEPS" in *libc6*) ;; *) fail "$(basename "$deb") does not depend on libc6: $DEPS" ;; esac
  for dep in $(echo "$DEPS" | tr ',' '\n' | sed 's/(.*)//; s/|.*//; s/ //g'); do
    dpkg-query -W -f='${Status}' "$dep" 2>/dev/null | grep -q "install ok installed" || fail "$dep (needed by $(basename "$deb")) is not installed"
  done
done
case "$(dpkg-deb -f "$GAME" Depends)" in *libsdl2*) ;; *) fail "the game does not depend on SDL2" ;; esac
case "$(dpkg-deb -f "$GAME" Depends)" in *fonts-dejavu-core*) ;; *) fail "the game does not depend on its font" ;; esac
case "$(dpkg-deb -f "$SERVER" Depends)" in *libenet*) ;; *) fail "the server does not depend on ENet" ;; esac

# Installed into a throwaway root, run from there.
dpkg-deb -x "$GAME" "$WORK/root" && dpkg-deb -x "$SERVER" "$WORK/root" || fail "cannot unpack"
ROOT="$WORK/root"
want_version="stomptown $(dpkg-deb -f "$GAME" Version)"
got=$("$ROOT/usr/bin/stomptown" --version) || fail "stomptown --version failed"
[ "$got" = "$want_version" ] || fail "stomptown --version says \"$got\", wanted \"$want_version\""
got=$("$ROOT/usr/bin/stomptown-server" --version) || fail "stomptown-server --version failed"
[ "$got" = "stomptown-server $(dpkg-deb -f "$SERVER" Version)" ] || fail "stomptown-server --version says \"$got\""
# A headless run of 5 s in a fresh home: it reaches the menu and keeps its progress in the
# XDG data directory.
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$WORK/home" SDL_AUDIODRIVER=dummy \
  timeout 300 "$ROOT/usr/bin/stomptown" --headless --seconds 5 >"$WORK/run.log" 2>&1 || { tail -20 "$WORK/run.log"; fail "the installed game's headless run failed"; }
grep -q "load done" "$WORK/run.log" || { tail -20 "$WORK/run.log"; fail "the installed game did not load the menu"; }
[ -f "$WORK/home/.local/share/stomptown/prefs.sqlite" ] || fail "no progress file in the XDG data directory"
# The server answers on the port it reports.
timeout --preserve-status -s INT 2 "$ROOT/usr/bin/stomptown-server" --port=0 >"$WORK/server.log" 2>&1 || fail "the installed server failed: $(cat "$WORK/server.log")"
grep -q "^listening on 127.0.0.1:[1-9]" "$WORK/server.log" || fail "the installed server did not listen: $(cat "$WORK/server.log")"

# The desktop entry and the unit.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$ROOT/usr/share/applications/stomptown.desktop" || fail "desktop-file-validate refused the desktop file"
else
  fail "desktop-file-validate is missing (desktop-file-utils)"
fi
UNIT="$ROOT/usr/lib/systemd/system/stomptown-server.service"
grep -qx "ExecStart=stomptown-server \$STOMPTOWN_SERVER_ARGS" "$UNIT" || fail "the unit does not start stomptown-server"
for line in DynamicUser=yes NoNewPrivileges=yes ProtectSystem=strict ProtectHome=yes PrivateTmp=yes; do
  grep -qx "$line" "$UNIT" || fail "the unit lacks $line"
done
if command -v systemd-analyze >/dev/null; then
  # Checked against the unpacked program (verify wants ExecStart's file to exist).
  sed "s|^ExecStart=|ExecStart=$ROOT/usr/bin/|" "$UNIT" >"$WORK/stomptown-server.service"
  SYSTEMD_LOG_LEVEL=warning systemd-analyze verify --man=no "$WORK/stomptown-server.service" >"$WORK/verify.log" 2>&1
  if grep -v "^$" "$WORK/verify.log" | grep -q .; then cat "$WORK/verify.log"; fail "systemd-analyze verify complained"; fi
fi
# The manual pages carry the packages' version.
for page in usr/share/man/man6/stomptown.6.gz usr/share/man/man8/stomptown-server.8.gz; do
  zcat "$ROOT/$page" | head -n 1 | grep -qF "\"stomptown $(dpkg-deb -f "$GAME" Version)\"" || fail "$page does not name version $(dpkg-deb -f "$GAME" Version)"
done
# The icon is a real PNG of the size its folder names.
ICON="$ROOT/usr/share/icons/hicolor/48x48/apps/stomptown.png"
[ "$(head -c 8 "$ICON" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "the icon is not a PNG"
[ "$(od -An -tu1 -j16 -N8 "$ICON" | tr -s ' ')" = " 0 0 0 48 0 0 0 48" ] || fail "the 48x48 icon is not 48 x 48"
echo "package_test: $(basename "$GAME") and $(basename "$SERVER") build, unpack and run"
