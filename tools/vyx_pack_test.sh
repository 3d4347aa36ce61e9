#!/bin/sh
# vyx-pack as a user runs it: outputs, exit statuses, messages, and no file
# or temporary file left behind by a refusal or a failure.
# Usage: vyx_pack_test.sh TOOL WORK_DIR
set -u
tool=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work" || exit 1
failures=0

fail() {
  printf 'FAIL: %s\n' "$1"
  failures=$((failures + 1))
}

# expect STATUS WHAT COMMAND...: runs COMMAND, its stderr into err.
expect() {
  want=$1
  what=$2
  shift 2
  "$@" >out 2>err
  got=$?
  [ "$got" -eq "$want" ] || fail "$what: status $got, not $want: $(cat err)"
}

printf 'Čau\n{5}x\n' >src.txt
printf '\200au\r\n\315x\r\n\r\n\r\n' >padded
printf '\200au\r\n\315x\r\n' >bare

# Packing: the default output is the name the viewer opens.
expect 0 "pack" "$tool" src.txt
cmp -s 'vyx!!!.TXT' padded || fail "pack wrote $(od -An -c 'vyx!!!.TXT')"
expect 0 "pack -o" "$tool" src.txt -o bare.out --no-padding
cmp -s bare.out bare || fail "--no-padding wrote $(od -An -c bare.out)"
expect 0 "pack to stdout" "$tool" src.txt -o -
cmp -s out padded || fail "-o - wrote $(od -An -c out)"
expect 0 "pack stdin" sh -c "\"$tool\" - -o stdin.out <src.txt"
cmp -s stdin.out padded || fail "stdin pack wrote $(od -An -c stdin.out)"

# Decoding, and back again.
expect 0 "decode" "$tool" --decode padded
cmp -s out src.txt || fail "--decode gave $(cat out)"
expect 0 "round trip" sh -c "\"$tool\" -d bare | \"$tool\" --no-padding - -o again"
cmp -s again bare || fail "round trip without padding gave $(od -An -c again)"
printf 'a\032b\r\n' >foreign
expect 0 "decode foreign" "$tool" --decode foreign
grep -qF 'foreign:1:2: note: a byte 26 ends the text' err || fail "no note on byte 26: $(cat err)"

# Refusals: status 1, SOURCE:LINE:COLUMN, the old output kept, nothing new.
printf 'ok\nab„c\n' >bad.txt
echo old >kept
printf 'Čau\n{15}x\n' >white.txt
before=$(ls -a)
expect 1 "refused" "$tool" bad.txt -o kept
grep -qF 'bad.txt:2:3: "„" (U+201E) is not in the Kamenický code page (write " instead)' err ||
  fail "refusal says: $(cat err)"
[ "$(cat kept)" = old ] || fail "a refusal changed the output"
[ "$(ls -a)" = "$before" ] || fail "a refusal left a file: $(ls -a)"
expect 1 "refused --check" "$tool" --check bad.txt
expect 0 "--check" "$tool" --check white.txt
[ "$(ls -a)" = "$before" ] || fail "--check wrote a file: $(ls -a)"

# Failures to read or write: status 1, no temporary left.
expect 1 "missing source" "$tool" nothing.txt -o x
grep -q '^vyx-pack: nothing.txt: cannot read' err || fail "missing source says: $(cat err)"
mkdir folder
expect 1 "output is a folder" "$tool" src.txt -o folder
[ -z "$(ls -A folder)" ] && [ "$(ls -a | grep -vx folder)" = "$before" ] ||
  fail "a failed write left a file: $(ls -a)"

# Texts in other encodings and with other line ends give the same data file.
printf '\310au\r{5}x\r' >latin2.txt                       # ISO 8859-2, CR line ends
printf '\377\376\014\001a\000u\000\n\000{\0005\000}\000x\000\n\000' >utf16.txt  # UTF-16LE
printf '\200au\r\n{5}x\r\n' >kamenicky.txt
for source in latin2.txt utf16.txt kamenicky.txt; do
  expect 0 "pack $source" "$tool" --encoding "$(case $source in latin2.txt) echo ISO-8859-2 ;;
    utf16.txt) echo UTF-16 ;; *) echo Kamenicky ;; esac)" "$source" -o enc.out
  cmp -s enc.out padded || fail "$source packed as $(od -An -c enc.out)"
done
expect 0 "pack detected UTF-16" "$tool" utf16.txt -o enc.out
cmp -s enc.out padded || fail "detected UTF-16 packed as $(od -An -c enc.out)"
expect 2 "unknown encoding" "$tool" --encoding NO-SUCH-SET src.txt -o unknown.out
grep -q 'unknown encoding "NO-SUCH-SET"' err || fail "unknown encoding says: $(cat err)"
[ ! -e unknown.out ] || fail "an unknown encoding wrote its output"
# A short 8-bit text is a guess, and says so.
printf 'Dobr\375 den\n' >short.txt
expect 0 "pack a guessed text" "$tool" short.txt -o guessed.out
grep -q '^vyx-pack: short.txt: read as .*assumed' err || fail "a guess says: $(cat err)"

# Long lines: refused, or wrapped at a word with --wrap.
long=$(printf 'word%.0s ' $(seq 1 30))
printf '%s\n' "$long" >long.txt
expect 1 "a long line" "$tool" long.txt -o long.out
grep -q '^long.txt:1:74: line is ' err || fail "a long line says: $(cat err)"
expect 0 "--wrap" "$tool" --wrap --no-padding long.txt -o wrapped.out
fourteen="$(printf 'word %.0s' $(seq 1 13))word"  # 69 columns: a 15th word passes 73
printf '%s\r\n%s\r\nword word \r\n' "$fourteen" "$fourteen" >wrapped.want
cmp -s wrapped.out wrapped.want || fail "--wrap wrote $(od -An -c wrapped.out)"
expect 2 "--wrap with --decode" "$tool" -d --wrap padded

# Output targets: a link followed and kept, a read-only file refused and
# kept, the source itself refused by any name.
printf 'old\n' >target
ln -s target link
expect 0 "-o link" "$tool" src.txt -o link
[ -L link ] && cmp -s target padded || fail "-o link: $(ls -l link target)"
# A link to nothing is refused, as cp refuses it, and its target not made;
# a file with another hard link is written in place: both names see it.
ln -s nowhere dangling
expect 1 "-o dangling link" "$tool" src.txt -o dangling
grep -qxF 'vyx-pack: dangling: cannot write: not writing through a dangling symbolic link' err ||
  fail "dangling link says: $(cat err)"
[ -L dangling ] && [ ! -e nowhere ] || fail "-o dangling link: $(ls -l dangling nowhere 2>&1)"
expect 1 "--decode -o dangling link" "$tool" -d padded -o dangling
[ ! -e nowhere ] || fail "--decode -o dangling link made its target"
printf 'old\n' >hard
ln hard hard-too
expect 0 "-o hard link" "$tool" src.txt -o hard-too
cmp -s hard padded && [ hard -ef hard-too ] || fail "-o hard link: $(ls -li hard hard-too)"
expect 0 "--decode -o hard link" "$tool" -d padded -o hard
cmp -s hard-too src.txt && [ hard -ef hard-too ] || fail "--decode -o hard link: $(ls -li hard hard-too)"
printf 'old\n' >locked
chmod 444 locked
expect 1 "-o read-only" "$tool" src.txt -o locked
grep -qxF 'vyx-pack: locked: cannot write: Permission denied' err || fail "read-only says: $(cat err)"
[ "$(cat locked)" = old ] || fail "a read-only target was changed"
cp src.txt own.txt
ln -s own.txt own-link
for args in "own.txt -o own.txt" "own.txt -o own-link" "own-link -o own.txt" "-d own.txt -o own.txt"; do
  # shellcheck disable=SC2086
  expect 2 "$args" "$tool" $args
  grep -q 'itself' err || fail "$args says: $(cat err)"
  cmp -s own.txt src.txt || fail "$args changed the source"
done
expect 2 "- -o the input" sh -c "\"$tool\" - -o own.txt <own.txt"
cmp -s own.txt src.txt || fail "- -o own.txt changed the source"
if mknod full c 1 7 2>/dev/null && mknod null c 1 3; then
  expect 1 "-o full device" "$tool" src.txt -o full
  grep -qxF 'vyx-pack: full: cannot write: No space left on device' err || fail "full says: $(cat err)"
  expect 1 "--decode -o full device" "$tool" -d padded -o full
  expect 0 "-o null device" "$tool" src.txt -o null
  [ -c full ] && [ -c null ] || fail "a device was replaced: $(ls -l full null)"
  rm full null
else
  echo "devices skipped: mknod needs root"
fi

# A kill while the output is being written leaves no temporary: here while
# --decode waits for the rest of its input.
mkfifo slow
( printf 'ab\r\n'; sleep 30 ) >slow &
writer=$!
echo old >killed
"$tool" --decode slow -o killed &
packer=$!
sleep 0.5
kill -9 "$packer"
wait "$packer" 2>/dev/null
kill "$writer"
wait "$writer" 2>/dev/null
[ "$(cat killed)" = old ] || fail "a killed write changed the output"
[ -z "$(ls -A | grep '^\.killed\.')" ] || fail "a killed write left: $(ls -A | grep killed)"
rm slow

# Inputs that are no text: each one line and a refusal, not a crash; endless
# ones end at once with their fault.
expect 1 "folder" "$tool" folder
[ "$(cat err)" = "vyx-pack: folder: cannot read: Is a directory" ] || fail "folder says: $(cat err)"
expect 1 "--decode folder" "$tool" --decode folder
[ "$(cat err)" = "vyx-pack: folder: cannot read: Is a directory" ] || fail "--decode folder: $(cat err)"
expect 1 "closed stdin" sh -c "\"$tool\" - -o x <&-"
grep -qxF 'vyx-pack: -: cannot read: standard input is closed' err || fail "closed stdin says: $(cat err)"
[ ! -e x ] || fail "closed stdin wrote a document"
expect 1 "/dev/zero" timeout 10 "$tool" /dev/zero -o x
grep -q '^/dev/zero:1:1: control character (U+0000)' err && grep -q 'the rest of the source is not read' err &&
  grep -q 'more faults not shown$' err && [ "$(wc -l <err)" -eq 21 ] || fail "/dev/zero says: $(cat err)"
expect 0 "--decode /dev/zero" timeout 10 "$tool" --decode /dev/zero -o x
grep -q 'the rest of the file is not read' err || fail "--decode /dev/zero says: $(cat err)"
expect 1 "endless lines" sh -c "yes | timeout 10 \"$tool\" - -o x"
[ "$(cat err)" = "-:799:1: the viewer holds at most 800 lines, the two padding lines among them" ] ||
  fail "endless lines say: $(cat err)"
expect 0 "endless --decode" sh -c "yes | timeout 10 \"$tool\" -d - -o x"
[ ! -e x ] || rm x

# A Linux text decoded by mistake: one note for the file, with the count.
printf 'one\ntwo\nthree\n' >linux.txt
expect 0 "--decode LF text" "$tool" --decode linux.txt
[ "$(cat err)" = "linux.txt:1:4: note: an LF without a CR before it is a character of its line (3 such LFs in the file)" ] ||
  fail "--decode LF text says: $(cat err)"

# Colours too faint on the green panel: a warning per line, the file
# written; --check fails on it.
printf 'plain\n{2}green\n{15}white\n' >faint.txt
expect 0 "faint colour" "$tool" faint.txt -o faint.out
[ "$(cat err)" = "faint.txt:2:1: warning: drawn in colour 2 (green), of contrast 1.0:1 with the green panel: hard to read below 3.0:1" ] ||
  fail "faint colour says: $(cat err)"
[ -s faint.out ] || fail "a warning kept the data file from being written"
expect 1 "faint colour --check" "$tool" --check faint.txt

# Characters that the viewer's font draws as others: a warning for each, at
# its first place, the file written; --check fails on it. What the reader
# sees, written as itself, packs to the byte whose glyph shows it.
printf 'mail jan@example.cz\n\304\215au {x} @\n' >glyphs.txt
expect 0 "characters seen as others" "$tool" glyphs.txt -o glyphs.out
seen="the viewer's font draws byte"
[ "$(cat err)" = "glyphs.txt:1:9: warning: \"@\" (U+0040) is seen as CH: $seen 64 so (said at its first place only)
glyphs.txt:2:5: warning: \"{\" (U+007B) is seen as ▬: $seen 123 so (said at its first place only)
glyphs.txt:2:7: warning: \"}\" (U+007D) is seen as ▪: $seen 125 so (said at its first place only)" ] ||
  fail "characters seen as others say: $(cat err)"
[ -s glyphs.out ] || fail "a warning of a character kept the data file from being written"
expect 1 "characters seen as others --check" "$tool" --check glyphs.txt
printf '\302\251 \303\227\n' >seen.txt
expect 0 "what the reader sees" "$tool" --no-padding seen.txt -o seen.out
[ "$(od -An -tx1 seen.out)" = " ac 20 e2 0d 0a" ] && [ ! -s err ] ||
  fail "the characters the reader sees packed as $(od -An -tx1 seen.out): $(cat err)"

# Usage: status 2 and a message that names the tool.
expect 2 "no source" "$tool"
grep -q '^vyx-pack: ' err || fail "usage error says: $(cat err)"
expect 2 "unknown option" "$tool" --bogus src.txt
grep -q '^vyx-pack: ' err || fail "unknown option says: $(cat err)"
expect 2 "--no-padding with --decode" "$tool" -d --no-padding padded
expect 2 "-o ''" "$tool" src.txt -o ''
grep -q '^vyx-pack: -o needs a name' err || fail "-o '' says: $(cat err)"
expect 2 "empty SOURCE" "$tool" ''
grep -q '^vyx-pack: SOURCE is an empty name' err || fail "'' says: $(cat err)"
expect 0 "--help" "$tool" --help
grep -q -- '--no-padding' out && grep -q '^Usage: vyx-pack' out || fail "--help says: $(cat out)"
awk 'length > 80 { exit 1 }' out || fail "--help is wider than 80 columns"
expect 0 "-V" "$tool" -V
grep -q '^vyx-pack [0-9]' out || fail "-V says: $(cat out)"

# --site DIR: the web page's files (the web build's, for this build tree's
# vyx-pack) with SOURCE's data file, titled by its name; again with another
# SOURCE, the document, the title and the worker's version are replaced.
if "$tool" src.txt --site first >out 2>err; then
  cmp -s first/document.txt padded || fail "--site wrote the document $(od -An -c first/document.txt)"
  grep -qF '<title data-document="document.txt">vyx – src.txt</title>' first/index.html ||
    fail "--site's title: $(grep -F '<title' first/index.html)"
  grep -qF '"document.txt", ' first/service_worker.js || fail "the service worker keeps no document"
  for file in index.html vyx_page.js vyx.js vyx.wasm manifest.json service_worker.js; do
    [ -f "first/$file" ] || fail "--site wrote no $file"
  done
  printf 'Jiný <text> & "já"\n' >'a&b.txt'
  worker=$(cat first/service_worker.js)
  expect 0 "--site again" "$tool" 'a&b.txt' --site first
  "$tool" 'a&b.txt' -o other.out
  cmp -s first/document.txt other.out || fail "--site again kept the old document"
  grep -qF '<title data-document="document.txt">vyx – a&amp;b.txt</title>' first/index.html ||
    fail "--site again: the title is $(grep -F '<title' first/index.html)"
  [ "$(cat first/service_worker.js)" != "$worker" ] || fail "--site again kept the worker's version"
  [ "$(grep -c document.txt first/service_worker.js)" -eq 1 ] ||
    fail "--site again named the document twice in the worker"
  # Refusals: nothing written, the folder as it was.
  before=$(ls -a first)
  expect 1 "--site into a file" "$tool" src.txt --site padded
  grep -qF 'vyx-pack: padded: is not a folder' err || fail "--site into a file says: $(cat err)"
  cmp -s padded other.out && fail "--site wrote over a file"
  echo mine >first/notes.txt
  mkdir first/img
  expect 1 "--site into a folder with other files" "$tool" src.txt --site first
  grep -qF "vyx-pack: first: holds what is not the site's (img, notes.txt)" err ||
    fail "--site with other files says: $(cat err)"
  cmp -s first/document.txt other.out || fail "a refused --site changed the document"
  rm -r first/notes.txt first/img
  [ "$(ls -a first)" = "$before" ] || fail "a refused --site left a file: $(ls -a first)"
  expect 1 "--site with a fault" "$tool" bad.txt --site first
  cmp -s first/document.txt other.out || fail "a faulty SOURCE changed the site's document"
  expect 2 "--site with -o" "$tool" src.txt --site first -o x
  expect 2 "--site with --check" "$tool" src.txt --site first --check
  expect 2 "--site with --decode" "$tool" -d padded --site first
  expect 2 "--site ''" "$tool" src.txt --site ''
  ls . | grep -q '^\.vyx\|tmp' && fail "--site left a temporary file: $(ls -a)"
  # A vyx-pack with no page beside it, nor in its build tree, says so.
  mkdir lone && cp "$tool" lone/vyx-pack
  expect 1 "--site without a page" lone/vyx-pack src.txt --site lone-site
  grep -qF 'vyx-pack: lone-site: cannot write a site: the web page is not installed' err ||
    fail "--site without a page says: $(cat err)"
  [ -e lone-site ] && fail "--site without a page made the folder"
else
  fail "--site: $(cat err) (is there a web build? bash scripts/web build)"
fi

[ "$failures" -eq 0 ] || exit 1
