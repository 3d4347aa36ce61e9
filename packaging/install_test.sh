#!/bin/sh
# cmake --install into a fresh prefix: the programs, the document, the icons,
# man pages that render without warnings, a desktop entry that validates and
# opens a text in the window, and vyx -C on the installed document from
# elsewhere.
# Usage: install_test.sh BUILD_DIR WORK_DIR SOURCE_DIR
. "$(dirname "$0")/../tests/support/shell_test.sh"
build=$1
source=$3
# A short prefix without hyphens, whatever the build's path: the man pages
# name it, and a long one (or a hyphen, where groff may break the line)
# keeps it from fitting one 80-column line.
prefix=$(mktemp -d /tmp/vyxprefix.XXXXXX) || exit 1
xvfb=  # the virtual display's server, once started
trap 'rm -rf "$prefix"; [ -n "$xvfb" ] && kill "$xvfb"' EXIT

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  exit 1
}
module=$(find "$prefix" -path '*/vyx/vyx-window.so')
[ -n "$module" ] || fail "not installed: the window host's vyx-window.so"
for file in bin/vyx bin/vyx-pack 'share/vyx/vyx!!!.TXT' share/man/man1/vyx.1.gz \
  share/man/man1/vyx-pack.1.gz share/man/cs/man1/vyx.1.gz share/man/cs/man1/vyx-pack.1.gz \
  share/applications/vyx.desktop \
  share/doc/vyx/copyright share/doc/vyx/changelog.Debian.gz; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done

# The icon in each of the hicolor theme's sizes: a PNG whose header (its
# signature, then IHDR's width and height, 8-bit RGB) says that size, and
# the scalable SVG on the picture's 64-unit grid.
for size in 16 22 24 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/vyx.png
  header=$(od -An -tu1 -N26 "$icon" 2>/dev/null | tr -s ' \n' ' ')
  expected=" 137 80 78 71 13 10 26 10 0 0 0 13 73 72 68 82 0 0 $((size / 256)) $((size % 256))"
  expected="$expected 0 0 $((size / 256)) $((size % 256)) 8 2 "
  [ "$header" = "$expected" ] || fail "the ${size}x${size} icon's PNG header is: $header"
done
svg=$prefix/share/icons/hicolor/scalable/apps/vyx.svg
xmllint --noout "$svg" 2>"$work/svg.err" || fail "the SVG icon is no XML: $(cat "$work/svg.err")"
[ "$(xmllint --xpath 'name(/*)' "$svg" 2>&1)" = svg ] &&
  [ "$(xmllint --xpath 'namespace-uri(/*)' "$svg" 2>&1)" = http://www.w3.org/2000/svg ] ||
  fail "the SVG icon's root is no svg element"
[ "$(xmllint --xpath 'string(/*/@viewBox)' "$svg" 2>&1)" = "0 0 64 64" ] ||
  fail "the SVG icon's viewBox is: $(xmllint --xpath 'string(/*/@viewBox)' "$svg" 2>&1)"
[ "$(xmllint --xpath 'count(/*/*[local-name()="rect"])' "$svg" 2>&1)" -gt 4 ] ||
  fail "the SVG icon draws no picture"

# The shell completions where bash-completion and zsh look: bash-completion
# loads the file for either program from the prefix's share/, as it does
# for /usr/share.
for file in share/bash-completion/completions/vyx share/bash-completion/completions/vyx-pack \
  share/zsh/vendor-completions/_vyx; do
  [ -f "$prefix/$file" ] || fail "not installed: $file"
done
loaded=$(XDG_DATA_DIRS=$prefix/share bash -c '. /usr/share/bash-completion/bash_completion &&
  __load_completion vyx && __load_completion vyx-pack && complete -p vyx vyx-pack' 2>&1)
[ "$loaded" = "complete -F _vyx vyx
complete -F _vyx_pack vyx-pack" ] || fail "bash-completion does not load the installed completions: $loaded"

# The copyright file gives the licence of LICENSE, word for word.
sed -n '/^Permission/,$p' "$source/LICENSE" >"$work/license.txt"
sed -n '/^ Permission/,$p' "$prefix/share/doc/vyx/copyright" | sed -e 's/^ //' -e 's/^\.$//' \
  >"$work/copyright.txt"
[ -s "$work/license.txt" ] && cmp -s "$work/license.txt" "$work/copyright.txt" ||
  fail "the copyright file's licence is not LICENSE's: $(diff "$work/license.txt" "$work/copyright.txt")"
grep -qx 'Copyright: 2027 the vyx authors' "$prefix/share/doc/vyx/copyright" &&
  grep -qx 'Copyright (c) 2027 the vyx authors' "$source/LICENSE" ||
  fail "the copyright file and LICENSE do not name the same holder"

# The English pages and the Czech ones (UTF-8: groff reads them through
# preconv, onto a device with Czech letters, and man shows them in a UTF-8
# locale).
for page in vyx vyx-pack cs/vyx cs/vyx-pack; do
  case $page in
    cs/*) man_page=$prefix/share/man/cs/man1/${page#cs/}.1.gz exit_status='NÁVRATOVÝ KÓD'
      environment=PROSTŘEDÍ groff_input='-k -Tutf8' in_locale='env LC_ALL=C.UTF-8' ;;
    *) man_page=$prefix/share/man/man1/$page.1.gz exit_status='EXIT STATUS'
      environment=ENVIRONMENT groff_input= in_locale= ;;
  esac
  # shellcheck disable=SC2086 # the options are words
  zcat "$man_page" | groff -ww -man $groff_input -z 2>"$work/groff.err" ||
    fail "groff failed on $page.1"
  [ -s "$work/groff.err" ] && fail "groff warns on $page.1: $(cat "$work/groff.err")"
  mandoc -T lint -W warning "$man_page" >"$work/mandoc.out" 2>&1 ||
    fail "mandoc -T lint warns on $page.1: $(cat "$work/mandoc.out")"
  # Wide enough for the prefix, which is as long as the build folder's path
  # (the installed pages name /usr/share/vyx; package_test.sh reads them at 80).
  rendered=$work/$(echo "$page" | tr / -).txt
  MANWIDTH=250 $in_locale man -l "$man_page" >"$rendered" 2>"$work/man.err" ||
    fail "man -l $page.1"
  [ -s "$work/man.err" ] && fail "man -l warns on $page.1: $(cat "$work/man.err")"
  grep -q "$exit_status" "$rendered" || fail "$page.1 has no $exit_status"
  tail -n 1 "$rendered" | grep -Eq '^vyx [0-9.]+ +[0-9]{4}-[0-9]{2}-[0-9]{2} +VYX' ||
    fail "$page.1 has no date: $(tail -n 1 "$rendered")"
  grep -qF "$prefix/share/vyx" "$rendered" || fail "$page.1 does not name the prefix"
  zcat "$man_page" | grep -q '@[A-Z]*@' && fail "$page.1 keeps a placeholder"
  twice=$(zcat "$man_page" | sed -n "/^\.SH $environment/,/^\.SH /{/^\.TP/{n;p}}" | sort | uniq -d)
  [ -n "$twice" ] && fail "$page.1 describes a variable twice: $twice"
done
# man finds the Czech pages under a Czech locale (made for LOCPATH), the
# English ones under another.
localedef -i cs_CZ -f UTF-8 "$work/cs_CZ.UTF-8" >/dev/null 2>&1
[ -d "$work/cs_CZ.UTF-8" ] || fail "localedef cannot make cs_CZ.UTF-8"
for page in vyx vyx-pack; do
  found=$(LOCPATH=$work LC_ALL=cs_CZ.UTF-8 MANPATH=$prefix/share/man man -w "$page")
  [ "$found" = "$prefix/share/man/cs/man1/$page.1.gz" ] ||
    fail "man $page under cs_CZ.UTF-8 finds $found"
  found=$(LC_ALL=C.UTF-8 MANPATH=$prefix/share/man man -w "$page")
  [ "$found" = "$prefix/share/man/man1/$page.1.gz" ] || fail "man $page under C.UTF-8 finds $found"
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

# The web page, for vyx-pack --site: the installed vyx-pack writes a site of
# it from anywhere (the build tree's page out of its reach).
for file in index.html vyx_page.js vyx.js vyx.wasm manifest.json service_worker.js; do
  [ -f "$prefix/share/vyx/site/$file" ] || fail "not installed: share/vyx/site/$file"
done
mkdir "$work/site" && printf 'Na webu\n' >"$work/site/web.txt"
(cd / && "$prefix/bin/vyx-pack" "$work/site/web.txt" --site "$work/site/out") 2>"$work/site.err" ||
  fail "the installed vyx-pack --site: $(cat "$work/site.err")"
for file in $(ls "$prefix/share/vyx/site"); do
  [ "$file" = index.html ] || [ "$file" = service_worker.js ] ||
    cmp -s "$prefix/share/vyx/site/$file" "$work/site/out/$file" ||
    fail "the installed vyx-pack --site did not copy the installed $file"
done
printf 'Na webu\r\n\r\n\r\n' | cmp -s - "$work/site/out/document.txt" ||
  fail "the installed vyx-pack --site wrote the document $(od -An -c "$work/site/out/document.txt")"

desktop-file-validate "$prefix/share/applications/vyx.desktop" >"$work/desktop.err" 2>&1 ||
  fail "desktop-file-validate: $(cat "$work/desktop.err")"
grep -qxF "Path=$prefix/share/vyx" "$prefix/share/applications/vyx.desktop" ||
  fail "the desktop entry's Path is not the installed document's folder"

# A file manager opens a text with the entry: it claims text/plain, and its
# Exec line, run with a file as the desktop runs it (in Path, %f the file's
# path, vyx found on PATH), opens the window on that file, whose title names
# it; the same words with --headless in place of --window show its text.
entry=$prefix/share/applications/vyx.desktop
grep -qx 'MimeType=\(.*;\)*text/plain;.*' "$entry" || fail "the desktop entry does not open text/plain"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
folder=$(sed -n 's/^Path=//p' "$entry")
text="$work/Poznámky k textu.txt"
printf 'Příliš žluťoučký kůň\núpěl ďábelské ódy.\n' >"$text"
printf 'wait 2500\n' >"$work/opened.script"
case $exec_line in
  *[\"\'\\]*) fail "the test splits the Exec line at blanks, which it quotes: $exec_line" ;;
  *%[!f]*) fail "the Exec line has a field code the test does not know: $exec_line" ;;
esac
exec_words() {  # the Exec line's words, one a line: %f the file, --window as "$@" says
  set -f
  for word in $exec_line; do
    case $word in
      %f) printf '%s\n' "$text" ;;
      --window) for host in "$@"; do printf '%s\n' "$host"; done ;;
      *) printf '%s\n' "$word" ;;
    esac
  done
  set +f
}
exec_words --window >"$work/exec.words"
grep -qxF -- "$text" "$work/exec.words" || fail "the Exec line does not pass the file: $exec_line"
: >"$work/display"
for attempt in 1 2 3 4 5; do
  # -displayfd: Xvfb takes a free number and writes it when ready; one that
  # loses a race for the number ends at once, and another is started.
  Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp 5>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  waited=0
  while [ ! -s "$work/display" ] && kill -0 "$xvfb" 2>/dev/null && [ "$waited" -lt 100 ]; do
    sleep 0.1
    waited=$((waited + 1))
  done
  [ -s "$work/display" ] && kill -0 "$xvfb" 2>/dev/null && break
  kill "$xvfb" 2>/dev/null
  wait "$xvfb"
  xvfb=
  : >"$work/display"
done
if [ -z "$xvfb" ]; then
  fail "Xvfb did not start: $(cat "$work/xvfb.log")"
else
  export DISPLAY=":$(head -n 1 "$work/display")"
  (
    cd "$folder" || exit 1
    IFS='
'
    set -f
    # shellcheck disable=SC2046
    PATH="$prefix/bin:$PATH" SDL_AUDIODRIVER=dummy exec $(cat "$work/exec.words")
  ) >"$work/window.out" 2>&1 &
  vyx=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$vyx" 2>/dev/null | head -n 1)
  title=$([ -n "$window" ] && xdotool getwindowname "$window")
  [ "$title" = "vyx - Poznámky k textu.txt" ] ||
    fail "the Exec line's window is titled '$title': $(cat "$work/window.out")"
  kill -0 "$vyx" 2>/dev/null || fail "the Exec line's vyx ended: $(cat "$work/window.out")"
  kill "$vyx" 2>/dev/null
  wait "$vyx"
  status=$?
  [ "$status" -eq 143 ] || fail "the Exec line's vyx, sent SIGTERM: status $status"
  unset DISPLAY
fi
exec_words --headless --script "$work/opened.script" --limit 3000 --dump "$work/opened.json" \
  >"$work/exec.words"
(
  cd "$folder" || exit 1
  IFS='
'
  set -f
  # shellcheck disable=SC2046
  PATH="$prefix/bin:$PATH" exec $(cat "$work/exec.words")
) >"$work/opened.out" 2>&1
status=$?
[ "$status" -eq 124 ] || fail "the Exec line, headless: status $status: $(cat "$work/opened.out")"
grep -qF 'Příliš žluťoučký kůň' "$work/opened.json" && grep -qF 'úpěl ďábelské ódy.' "$work/opened.json" ||
  fail "the Exec line, headless, does not show the file's text"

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
