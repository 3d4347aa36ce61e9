#!/bin/sh
# cmake --install into a fresh prefix: the programs, the document, the icon,
# man pages that render without warnings, a desktop entry that validates,
# and vyx -C on the installed document from elsewhere.
# Usage: install_test.sh BUILD_DIR WORK_DIR
. "$(dirname "$0")/../tests/support/shell_test.sh"
build=$1
# A short prefix without hyphens, whatever the build's path: the man pages
# name it, and a long one (or a hyphen, where groff may break the line)
# keeps it from fitting one 80-column line.
prefix=$(mktemp -d /tmp/vyxprefix.XXXXXX) || exit 1
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  exit 1
}
module=$(find "$prefix" -path '*/vyx/vyx-window.so')
[ -n "$module" ] || fail "not installed: the window host's vyx-window.so"
for file in bin/vyx bin/vyx-pack 'share/vyx/vyx!!!.TXT' share/man/man1/vyx.1.gz \
  share/man/man1/vyx-pack.1.gz share/applications/vyx.desktop \
  share/icons/hicolor/64x64/apps/vyx.png share/doc/vyx/copyright share/doc/vyx/changelog.Debian.gz; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
head -c 8 "$prefix/share/icons/hicolor/64x64/apps/vyx.png" | od -An -c | grep -q 'P   N   G' ||
  fail "the icon is no PNG"

for page in vyx vyx-pack; do
  man_page=$prefix/share/man/man1/$page.1.gz
  zcat "$man_page" | groff -ww -man -z 2>"$work/groff.err" || fail "groff failed on $page.1"
  [ -s "$work/groff.err" ] && fail "groff warns on $page.1: $(cat "$work/groff.err")"
  mandoc -T lint -W warning "$man_page" >"$work/mandoc.out" 2>&1 ||
    fail "mandoc -T lint warns on $page.1: $(cat "$work/mandoc.out")"
  # Wide enough for the prefix, which is as long as the build folder's path
  # (the installed pages name /usr/share/vyx; package_test.sh reads them at 80).
  MANWIDTH=250 man -l "$man_page" >"$work/$page.txt" 2>"$work/man.err" || fail "man -l $page.1"
  [ -s "$work/man.err" ] && fail "man -l warns on $page.1: $(cat "$work/man.err")"
  grep -q 'EXIT STATUS' "$work/$page.txt" || fail "$page.1 has no EXIT STATUS"
  tail -n 1 "$work/$page.txt" | grep -Eq '^vyx [0-9.]+ +[0-9]{4}-[0-9]{2}-[0-9]{2} +VYX' ||
    fail "$page.1 has no date: $(tail -n 1 "$work/$page.txt")"
  grep -qF "$prefix/share/vyx" "$work/$page.txt" || fail "$page.1 does not name the prefix"
  zcat "$man_page" | grep -q '@[A-Z]*@' && fail "$page.1 keeps a placeholder"
  twice=$(zcat "$man_page" | sed -n '/^\.SH ENVIRONMENT/,/^\.SH /{/^\.TP/{n;p}}' | sort | uniq -d)
  [ -n "$twice" ] && fail "$page.1 describes a variable twice: $twice"
done

# The man pages' examples: each line as typed into an interactive bash
# (history expansion on, so an unquoted ! fails), and those that need no
# terminal run for real, each page's in a scratch folder of its own, on the
# installed programs.
for page in vyx vyx-pack; do
  mkdir -p "$work/examples/$page"
  zcat "$prefix/share/man/man1/$page.1.gz" | sed -n '/^\.SH EXAMPLES/,/^\.SH /p' |
    sed -n '/^\.RS/,/^\.RE/s/^\.B //p' | sed -e 's/\\-/-/g' -e 's/\\(aq/'"'"'/g' -e 's/\\(dq/"/g' \
    -e 's/\\\[rs\]/\\/g' >"$work/examples/$page.lines"
  [ -s "$work/examples/$page.lines" ] || fail "$page.1 has no examples"
  while IFS= read -r line; do
    printf 'set -o history -H\nif false; then\n%s\nfi\n' "$line" >"$work/examples/check.sh"
    bash "$work/examples/check.sh" 2>"$work/examples/check.err" && [ ! -s "$work/examples/check.err" ] ||
      fail "$page.1's example does not work as typed: $line: $(cat "$work/examples/check.err")"
  done <"$work/examples/$page.lines"
  grep -E -e '--headless|--decode|^vyx-pack my\.txt|^printf' "$work/examples/$page.lines" |
    sed '1i set -e -o history -H' >"$work/examples/$page.run"
  (cd "$work/examples/$page" && PATH="$prefix/bin:$PATH" bash ../"$page.run" >/dev/null 2>../"$page.err")
  status=$?
  # A headless example ends at its --limit: status 124.
  [ "$status" -eq 0 ] || [ "$status" -eq 124 ] ||
    fail "$page.1's examples: status $status: $(cat "$work/examples/$page.err")"
done
"$prefix/bin/vyx" -C "$prefix/share/vyx" --headless --script "$work/examples/vyx/page.txt" \
  --limit 3000 --png "$work/examples/page.png"
cmp -s "$work/examples/vyx/page.png" "$work/examples/page.png" ||
  fail "vyx.1's screenshot example does not show the installed document's second page"
cmp -s "$work/examples/vyx-pack/vyx!!!.TXT" "$prefix/share/vyx/vyx!!!.TXT" ||
  fail "vyx-pack.1's decode and pack again does not give the installed document"

desktop-file-validate "$prefix/share/applications/vyx.desktop" >"$work/desktop.err" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.err")"
grep -qxF "Path=$prefix/share/vyx" "$prefix/share/applications/vyx.desktop" ||
  fail "the desktop entry's Path is not the installed document's folder"

# The installed viewer, from elsewhere, on the installed document.
printf 'wait 2500\n' >"$work/script"
(cd / && "$prefix/bin/vyx" -C "$prefix/share/vyx" --headless --script "$work/script" \
  --limit 3000 --dump "$work/dump.json")
status=$?
[ "$status" -eq 124 ] || fail "vyx -C on the installed document: status $status"
grep -q 'VYX - prohl' "$work/dump.json" || fail "vyx -C does not show the installed document"
# Without a document, the line after the missing-file screen names the
# installed one.
mkdir -p "$work/empty"
printf 'wait 3000\nkey Esc\nwait 500\n' >"$work/keys"
"$prefix/bin/vyx" -C "$work/empty" --headless --script "$work/keys" --limit 5000 \
  >/dev/null 2>"$work/hint"
status=$?
[ "$status" -eq 13 ] || fail "vyx without a document: status $status"
grep -qF "the installed document opens with: vyx -C $prefix/share/vyx" "$work/hint" ||
  fail "the missing-document line says: $(cat "$work/hint")"
"$prefix/bin/vyx-pack" --version | grep -q '^vyx-pack ' || fail "vyx-pack --version"

# Only the window host's module needs SDL2, and the installed vyx finds it:
# without a display, --window is the window host's one line.
readelf -d "$prefix/bin/vyx" | grep -q 'libSDL2' && fail "bin/vyx links SDL2"
[ -n "$module" ] && { readelf -d "$module" | grep -q 'libSDL2' || fail "$module lacks SDL2"; }
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$prefix/bin/vyx" --window \
  >/dev/null 2>"$work/window.err"
status=$?
[ "$status" -eq 2 ] || fail "vyx --window without a display: status $status"
grep -qx 'vyx: cannot open a window: .*' "$work/window.err" && [ "$(wc -l <"$work/window.err")" -eq 1 ] ||
  fail "vyx --window without a display says: $(cat "$work/window.err")"

end_test
