#!/bin/sh
# vyx built where no display library is found (a pkg-config folder without
# sdl2.pc and x11.pc, and in the compiler's path headers of theirs that
# refuse to compile): the build leaves the window host out and links no
# SDL2; vyx --window says in one line that this build has none, a run away
# from a terminal names the two hosts there are, and the headless host runs.
# There the tests configure with -DVYX_WINDOW=OFF, the core ones build
# without SDL2 and Xlib and pass, and the window's are left out.
# -DVYX_WINDOW=OFF leaves the window out where SDL2 is found; ON insists on
# SDL2.
# Usage: windowless_build_test.sh SOURCE_DIR WORK_DIR
. "$(dirname "$0")/support/shell_test.sh"
source=$1
mkdir "$work/pc"

for folder in $(pkg-config --variable pc_path pkg-config | tr ':' ' '); do
  for pc in "$folder"/*.pc; do
    case $(basename "$pc") in
      sdl2.pc | x11.pc) ;;
      *) [ -e "$pc" ] && ln -sf "$pc" "$work/pc/" ;;
    esac
  done
done
PKG_CONFIG_LIBDIR=$work/pc
export PKG_CONFIG_LIBDIR
# SDL2's and Xlib's headers, where the machine has them, have stand-ins that
# refuse to compile in CPATH, which the compiler searches before the
# system's folders: <SDL2/SDL.h>, <SDL.h> (as sdl2.pc's folder gives it),
# <X11/Xlib.h>.
mkdir -p "$work/no-display/SDL2" "$work/no-display/X11"
for header in /usr/include/SDL2/*.h /usr/include/X11/*.h; do
  [ -e "$header" ] || continue
  name=${header#/usr/include/}
  printf '#error "<%s>: this build has no display library"\n' "$name" >"$work/no-display/$name"
  case $name in SDL2/*) cp "$work/no-display/$name" "$work/no-display/${name#SDL2/}" ;; esac
done
CPATH=$work/no-display
export CPATH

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

cmake -S "$source" -B "$work/build" -DVYX_WINDOW=OFF -DBUILD_TESTING=ON \
  >"$work/tests-configure.log" 2>&1 || {
  cat "$work/tests-configure.log"
  exit 1
}
cmake --build "$work/build" --parallel 4 >"$work/tests-build.log" 2>&1 || {
  tail -n 40 "$work/tests-build.log"
  exit 1
}
tests=$work/build/tests
[ -e "$tests/vyx_window_tests" ] && fail "the window's tests were built"
readelf -d "$tests/vyx_tests" | grep -E 'libSDL2|libX11' && fail "the core tests link the above"
ctest --test-dir "$work/build" -L core --no-tests=error --parallel 4 >"$work/ctest.log" 2>&1 ||
  fail "the core tests failed: $(grep -A 100 '% tests passed' "$work/ctest.log")"
grep -qE '^100% tests passed, 0 tests failed out of [0-9]{3}' "$work/ctest.log" ||
  fail "not every core test ran: $(grep '% tests passed' "$work/ctest.log")"

unset PKG_CONFIG_LIBDIR CPATH
cmake -S "$source" -B "$work/off" -DBUILD_TESTING=OFF -DVYX_WINDOW=OFF >"$work/off.log" 2>&1 ||
  fail "configuring with VYX_WINDOW=OFF failed: $(cat "$work/off.log")"
grep -qF 'vyx: the window host: off (VYX_WINDOW=OFF)' "$work/off.log" ||
  fail "VYX_WINDOW=OFF does not leave the window out: $(cat "$work/off.log")"
PKG_CONFIG_LIBDIR=$work/pc cmake -S "$source" -B "$work/on" -DBUILD_TESTING=OFF -DVYX_WINDOW=ON \
  >"$work/on.log" 2>&1 && fail "VYX_WINDOW=ON without SDL2 configured"
grep -qF 'VYX_WINDOW=ON needs SDL2 (Debian package libsdl2-dev)' "$work/on.log" ||
  fail "VYX_WINDOW=ON without SDL2 says: $(cat "$work/on.log")"

end_test
