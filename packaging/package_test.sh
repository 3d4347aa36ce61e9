#!/bin/sh
# cpack -G DEB: a package whose dependencies dpkg-shlibdeps found, that
# lintian passes without an error or a warning (pedantic), whose AppStream
# metainfo validates, unpacked into a scratch root, where vyx and vyx-pack
# run and man finds the pages, the Czech ones too.
# Usage: package_test.sh BUILD_DIR WORK_DIR
. "$(dirname "$0")/../tests/support/shell_test.sh"
build=$1

# Two packages: vyx, which needs no SDL2, and vyx-window, the window host's
# module, which needs SDL2 and the vyx of its own build; vyx recommends it.
(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/out/vyx_*.deb 2>/dev/null | head -n 1)
window_deb=$(ls "$work"/out/vyx-window_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] && [ -n "$window_deb" ] || {
  echo "FAIL: no vyx_*.deb or no vyx-window_*.deb in $work/out: $(ls "$work/out")"
  exit 1
}
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libpng16 libtermkey; do
  echo "$depends" | grep -q "$library" || fail "vyx's Depends lacks $library: $depends"
done
echo "$depends" | grep -q 'libsdl2' && fail "vyx depends on SDL2: $depends"
[ "$(dpkg-deb -f "$deb" Recommends)" = vyx-window ] ||
  fail "vyx does not recommend vyx-window: $(dpkg-deb -f "$deb" Recommends)"
window_depends=$(dpkg-deb -f "$window_deb" Depends)
echo "$window_depends" | grep -q 'libsdl2' || fail "vyx-window's Depends lacks libsdl2: $window_depends"
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-deb -f "$window_deb" Version)" = "$version" ] || fail "vyx-window's version is not vyx's"
echo "$window_depends" | sed 's/, */\n/g' | grep -qxF "vyx (= $version)" ||
  fail "vyx-window does not depend on vyx (= $version): $window_depends"
dpkg-deb -c "$deb" | grep -q './usr/bin/vyx-pack$' || fail "no /usr/bin/vyx-pack in the package"
dpkg-deb -c "$deb" | grep -qF './usr/share/vyx/vyx!!!.TXT' || fail "no document in the package"
for file in index.html vyx.js vyx.wasm service_worker.js; do
  dpkg-deb -c "$deb" | grep -qF "./usr/share/vyx/site/$file" || fail "no web page's $file in the package"
done
dpkg-deb -c "$deb" | grep -q 'vyx-window\.so$' && fail "the window host is in vyx"
dpkg-deb -c "$window_deb" | grep -q './usr/lib/.*vyx/vyx-window.so$' || fail "no window host in vyx-window"

lintian --pedantic "$deb" "$window_deb" >"$work/lintian.out" 2>"$work/lintian.err"
status=$?
[ "$status" -eq 0 ] || fail "lintian failed (status $status): $(cat "$work/lintian.err")"
grep -E '^[EW]: ' "$work/lintian.out" && fail "lintian has errors or warnings (above)"

root=$work/root
dpkg -x "$deb" "$root"
metainfo=$(ls "$root"/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
if [ -z "$metainfo" ]; then
  fail "no AppStream metainfo in /usr/share/metainfo"
else
  # --no-net: the homepage and the screenshot are the packager's to make
  # reachable; everything else is checked.
  appstreamcli validate --no-net --pedantic --explain "$metainfo" >"$work/appstream.out" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.out")"
  grep -q '<screenshot type="default">' "$metainfo" || fail "the metainfo has no screenshot"
  id=$(sed -n 's|.*<id>\(.*\)</id>.*|\1|p' "$metainfo")
  [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "the metainfo's file is not named $id"
fi
grep -l '@[A-Z_]*@' "$metainfo" "$root/usr/share/doc/vyx/copyright" "$root/usr/share/applications/vyx.desktop" &&
  fail "placeholders left in the files above"
zcat "$root/usr/share/doc/vyx/changelog.Debian.gz" | grep -q '@[A-Z_]*@' && fail "placeholders left in the changelog"
"$root/usr/bin/vyx" --version | grep -q '^vyx [0-9]' || fail "vyx --version from the package"
"$root/usr/bin/vyx" --help | tail -n 1 | grep -qxF 'Manual: man vyx, man vyx-pack.' ||
  fail "the packaged vyx --help does not point at man vyx"
"$root/usr/bin/vyx-pack" --version | grep -q '^vyx-pack [0-9]' || fail "vyx-pack --version"
printf 'Na webu\n' >"$work/web.txt"
"$root/usr/bin/vyx-pack" "$work/web.txt" --site "$work/site" 2>"$work/site.err" &&
  cmp -s "$root/usr/share/vyx/site/vyx.wasm" "$work/site/vyx.wasm" &&
  [ -f "$work/site/document.txt" ] || fail "the packaged vyx-pack --site: $(cat "$work/site.err")"
grep -qxF 'Path=/usr/share/vyx' "$root/usr/share/applications/vyx.desktop" ||
  fail "the packaged desktop entry's Path is not /usr/share/vyx"
MANWIDTH=80 man -l "$root/usr/share/man/man1/vyx.1.gz" 2>&1 | grep -q 'vyx -C /usr/share/vyx' ||
  fail "the packaged man page does not name /usr/share/vyx"
for page in vyx vyx-pack; do
  [ -f "$root/usr/share/man/cs/man1/$page.1.gz" ] || fail "no Czech $page.1 in the package"
done
MANWIDTH=80 LC_ALL=C.UTF-8 man -l "$root/usr/share/man/cs/man1/vyx.1.gz" 2>&1 |
  grep -q 'vyx -C /usr/share/vyx' || fail "the packaged Czech man page does not name /usr/share/vyx"

# vyx alone: --window names the package to install, in one line, with a
# display named or not; the terminal and headless hosts run.
for display in "" :0; do
  env -u WAYLAND_DISPLAY DISPLAY="$display" "$root/usr/bin/vyx" --window >/dev/null 2>"$work/window.err"
  status=$?
  [ "$status" -eq 2 ] && [ "$(wc -l <"$work/window.err")" -eq 1 ] &&
    grep -qx 'vyx: the window host is not installed (.*; install the package vyx-window)' \
      "$work/window.err" ||
    fail "vyx alone, --window (DISPLAY=$display): status $status, $(cat "$work/window.err")"
done
printf 'wait 2500\n' >"$work/script"
"$root/usr/bin/vyx" -C "$root/usr/share/vyx" --headless --script "$work/script" --limit 3000 \
  --dump "$work/dump.json" >"$work/headless.out" 2>&1
status=$?
[ "$status" -eq 124 ] && grep -q 'VYX - prohl' "$work/dump.json" ||
  fail "vyx alone, --headless: status $status, $(cat "$work/headless.out")"
# The terminal host in an 80x25 pane of a tmux server of the test's own:
# the document's screen, then Esc ends it with 255.
tmux_socket=vyx-package-$$
trap 'tmux -L "$tmux_socket" kill-server 2>/dev/null' EXIT
in_tmux() {
  env -u TMUX LC_ALL=C.UTF-8 tmux -u -f /dev/null -L "$tmux_socket" "$@"
}
# A test's guard against a hang, not a measure: 20 seconds in tenths.
wait_for() {
  waited=0
  until eval "$1"; do
    [ "$waited" -lt 200 ] || return 1
    sleep 0.1
    waited=$((waited + 1))
  done
}
in_tmux new-session -d -s vyx -x 80 -y 25 \
  "'$root/usr/bin/vyx' -C '$root/usr/share/vyx' --terminal; echo \$? >'$work/terminal.status'; sleep 60"
if wait_for "in_tmux capture-pane -p -t vyx 2>/dev/null | grep -q 'VYX - prohl'"; then
  in_tmux send-keys -t vyx Escape
  wait_for "[ -s '$work/terminal.status' ]" &&
    [ "$(cat "$work/terminal.status")" = 255 ] ||
    fail "vyx alone, --terminal, Esc: status $(cat "$work/terminal.status" 2>/dev/null)"
else
  fail "vyx alone, --terminal, shows: $(in_tmux capture-pane -p -t vyx 2>&1)"
fi

# With vyx-window too, vyx finds the module: without a display, --window is
# the window host's one line.
dpkg -x "$window_deb" "$root"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$root/usr/bin/vyx" --window \
  >/dev/null 2>"$work/window.err"
status=$?
[ "$status" -eq 2 ] && grep -qx 'vyx: cannot open a window: .*' "$work/window.err" ||
  fail "the packaged vyx --window without a display: status $status, $(cat "$work/window.err")"

end_test
