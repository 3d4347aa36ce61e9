#!/bin/sh
# cpack -G DEB: a package whose dependencies dpkg-shlibdeps found, that
# lintian passes without an error or a warning (pedantic), whose AppStream
# metainfo validates, unpacked into a scratch root, where vyx and vyx-pack
# run and man finds the pages.
# Usage: package_test.sh BUILD_DIR WORK_DIR
. "$(dirname "$0")/../tests/support/shell_test.sh"
build=$1

(cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"
  exit 1
}
deb=$(ls "$work"/out/vyx_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || {
  echo "FAIL: no vyx_*.deb in $work/out"
  exit 1
}
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libpng16 libtermkey libsdl2; do
  echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
dpkg-deb -c "$deb" | grep -q './usr/bin/vyx-pack$' || fail "no /usr/bin/vyx-pack in the package"
dpkg-deb -c "$deb" | grep -qF './usr/share/vyx/vyx!!!.TXT' || fail "no document in the package"
dpkg-deb -c "$deb" | grep -q './usr/lib/.*vyx/vyx-window.so$' || fail "no window host in the package"

lintian --pedantic "$deb" >"$work/lintian.out" 2>"$work/lintian.err"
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
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$root/usr/bin/vyx" --window \
  >/dev/null 2>"$work/window.err"
status=$?
[ "$status" -eq 2 ] && grep -qx 'vyx: cannot open a window: .*' "$work/window.err" ||
  fail "the packaged vyx --window without a display: status $status, $(cat "$work/window.err")"
grep -qxF 'Path=/usr/share/vyx' "$root/usr/share/applications/vyx.desktop" ||
  fail "the packaged desktop entry's Path is not /usr/share/vyx"
MANWIDTH=80 man -l "$root/usr/share/man/man1/vyx.1.gz" 2>&1 | grep -q 'vyx -C /usr/share/vyx' ||
  fail "the packaged man page does not name /usr/share/vyx"

end_test
