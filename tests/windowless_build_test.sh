#!/bin/sh
# vyx built where SDL2 is not found (a pkg-config folder without sdl2.pc):
# the build leaves the window host out and links no SDL2; vyx --window says
# in one line that this build has none, a run away from a terminal names
# the two hosts there are, and the headless host runs. -DVYX_WINDOW=OFF
# leaves the window out where SDL2 is found; ON insists on SDL2.
# Usage: windowless_build_test.sh SOURCE_DIR WORK_DIR
set -u
source=$1
work=$2
rm -rf "$work"
mkdir -p "$work/pc"
failures=0
fail() {
  printf 'FAIL: %s\n' "$1"
  failures=$((failures + 1))
}

for folder in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
  for pc in "$folder"/*.pc; do
    [ -e "$pc" ] && [ "$(basename "$pc")" != sdl2.pc ] && ln -sf "$pc" "$work/pc/"
  done
done
PKG_CONFIG_LIBDIR=$work/pc
export PKG_CONFIG_LIBDIR

cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING=OFF \
  >"$work/configure.log" 2>&1 || {
  cat "$work/configure.log"
  exit 1
}
grep -qF 'vyx: the window host: off (no SDL2: Debian package libsdl2-dev)' "$work/configure.log" ||
  fail "configuring without SDL2 does not say the window is off: $(cat "$work/configure.log")"
cmake --build "$work/build" --parallel 4 --target vyx_reader >"$work/build.log" 2>&1 || {
  tail -n 40 "$work/build.log"
  exit 1
}
vyx=$work/build/vyx
[ -e "$work/build/vyx-window.so" ] && fail "a window host was built"
readelf -d "$vyx" | grep -q libSDL2 && fail "vyx links SDL2"

DISPLAY=:99 "$vyx" --window </dev/null >/dev/null 2>"$work/window.err"
status=$?
[ "$status" -eq 2 ] || fail "vyx --window: status $status"
[ "$(cat "$work/window.err")" = "vyx: this build of vyx has no window host (it was built without SDL2)" ] ||
  fail "vyx --window says: $(cat "$work/window.err")"

DISPLAY=:99 "$vyx" </dev/null >/dev/null 2>"$work/away.err"
status=$?
[ "$status" -eq 2 ] || fail "vyx away from a terminal: status $status"
head -n 1 "$work/away.err" | grep -q '; choose a host: --terminal or --headless$' ||
  fail "vyx away from a terminal says: $(cat "$work/away.err")"

printf 'wait 2500\n' >"$work/script"
(cd "$source/document" && "$vyx" --headless --script "$work/script" --limit 2500 \
  --dump "$work/dump.json")
status=$?
[ "$status" -eq 124 ] || fail "a headless run: status $status"
grep -q 'VYX - prohl' "$work/dump.json" || fail "the headless run does not show the document"

unset PKG_CONFIG_LIBDIR
cmake -S "$source" -B "$work/off" -DBUILD_TESTING=OFF -DVYX_WINDOW=OFF >"$work/off.log" 2>&1 ||
  fail "configuring with VYX_WINDOW=OFF failed: $(cat "$work/off.log")"
grep -qF 'vyx: the window host: off (VYX_WINDOW=OFF)' "$work/off.log" ||
  fail "VYX_WINDOW=OFF does not leave the window out: $(cat "$work/off.log")"
PKG_CONFIG_LIBDIR=$work/pc cmake -S "$source" -B "$work/on" -DBUILD_TESTING=OFF -DVYX_WINDOW=ON \
  >"$work/on.log" 2>&1 && fail "VYX_WINDOW=ON without SDL2 configured"
grep -qF 'VYX_WINDOW=ON needs SDL2 (Debian package libsdl2-dev)' "$work/on.log" ||
  fail "VYX_WINDOW=ON without SDL2 says: $(cat "$work/on.log")"

[ "$failures" -eq 0 ] || exit 1
