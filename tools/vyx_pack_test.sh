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
before=$(ls -a)
expect 1 "refused" "$tool" bad.txt -o kept
grep -qF 'bad.txt:2:3: "„" (U+201E) is not in the Kamenický code page (write " instead)' err ||
  fail "refusal says: $(cat err)"
[ "$(cat kept)" = old ] || fail "a refusal changed the output"
[ "$(ls -a)" = "$before" ] || fail "a refusal left a file: $(ls -a)"
expect 1 "refused --check" "$tool" --check bad.txt
expect 0 "--check" "$tool" --check src.txt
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
expect 2 "unknown encoding" "$tool" --encoding NO-SUCH-SET src.txt -o x
grep -q 'unknown encoding "NO-SUCH-SET"' err || fail "unknown encoding says: $(cat err)"
[ ! -e x ] || fail "an unknown encoding wrote x"
# A short 8-bit text is a guess, and says so.
printf 'Dobr\375 den\n' >short.txt
expect 0 "pack a guessed text" "$tool" short.txt -o x
grep -q '^vyx-pack: short.txt: read as .*assumed' err || fail "a guess says: $(cat err)"

# Long lines: refused, or wrapped at a word with --wrap.
long=$(printf 'word%.0s ' $(seq 1 30))
printf '%s\n' "$long" >long.txt
expect 1 "a long line" "$tool" long.txt -o x
grep -q '^long.txt:1:74: line is ' err || fail "a long line says: $(cat err)"
expect 0 "--wrap" "$tool" --wrap --no-padding long.txt -o wrapped.out
fourteen="$(printf 'word %.0s' $(seq 1 13))word"  # 69 columns: a 15th word passes 73
printf '%s\r\n%s\r\nword word \r\n' "$fourteen" "$fourteen" >wrapped.want
cmp -s wrapped.out wrapped.want || fail "--wrap wrote $(od -An -c wrapped.out)"
expect 2 "--wrap with --decode" "$tool" -d --wrap padded

# Usage: status 2 and a message that names the tool.
expect 2 "no source" "$tool"
grep -q '^vyx-pack: ' err || fail "usage error says: $(cat err)"
expect 2 "unknown option" "$tool" --bogus src.txt
grep -q '^vyx-pack: ' err || fail "unknown option says: $(cat err)"
expect 2 "--no-padding with --decode" "$tool" -d --no-padding padded
expect 0 "--help" "$tool" --help
grep -q -- '--no-padding' out && grep -q '^Usage: vyx-pack' out || fail "--help says: $(cat out)"
awk 'length > 80 { exit 1 }' out || fail "--help is wider than 80 columns"
expect 0 "-V" "$tool" -V
grep -q '^vyx-pack [0-9]' out || fail "-V says: $(cat out)"

[ "$failures" -eq 0 ] || exit 1
