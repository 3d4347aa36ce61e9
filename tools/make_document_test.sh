#!/bin/sh
# vyx_make_document on small sources, each written with printf: an accepted
# source must give exactly the listed bytes; a refused one must exit with 1,
# name the faulty line and leave the output file as it was.
# Usage: make_document_test.sh TOOL WORK_DIR
set -u
tool=$1
work=$2
mkdir -p "$work"
failures=0
a72=$(printf '%72s' '' | tr ' ' a)
lines801=$(printf '%801s' '' | sed 's/ /a\\n/g')

# accepts SOURCE BYTES
accepts() {
  printf "$1" >"$work/good.txt"
  printf "$2" >"$work/expected"
  rm -f "$work/good.out"
  if ! "$tool" "$work/good.txt" "$work/good.out" 2>"$work/stderr" ||
    ! cmp -s "$work/good.out" "$work/expected"; then
    printf '%s\n' "FAIL: accepts '$1': $(cat "$work/stderr")$(od -An -c "$work/good.out" 2>/dev/null)"
    failures=$((failures + 1))
  fi
}

# refuses LINE MESSAGE SOURCE
refuses() {
  printf "$3" >"$work/bad.txt"
  echo old >"$work/bad.out"
  "$tool" "$work/bad.txt" "$work/bad.out" 2>"$work/stderr"
  status=$?
  if [ "$status" -ne 1 ] || [ "$(cat "$work/bad.out")" != old ] ||
    ! grep -qF "bad.txt:$1: " "$work/stderr" || ! grep -qF "$2" "$work/stderr"; then
    printf '%s\n' "FAIL: refuses '$3' (status $status): $(cat "$work/stderr")"
    failures=$((failures + 1))
  fi
}

accepts 'Čí ž\n' '\200\241 \221\r\n'
accepts '{5}\n' '\315\r\n'
accepts '{15}a\r\n\n{0}b' '\327a\r\n\r\n\310b\r\n'
accepts '{{x}\n{10}{y' '{x}\r\n\322{y\r\n'
accepts ' ╔═╗\n' ' \311\315\273\r\n'
accepts "{1}$a72\n" "\311$a72\r\n"

refuses 2 'bad colour mark' 'a\n{16}b\n'
refuses 1 'bad colour mark' '{x}\n'
refuses 3 'bad colour mark' 'a\nb\n{05}\n'
refuses 3 'bad colour mark' '{x}\nok\n{7\n'
refuses 2 'invalid UTF-8 in column 2' 'a\nb\303(\n'
refuses 1 'invalid UTF-8 in column 1' '\300\257\n'
refuses 1 'invalid UTF-8 in column 3' 'ab\355\240\200\n'
refuses 1 '(U+201E) in column 1 has no Kamenický code' '„a“\n'
refuses 2 '(U+0009) in column 2 has no Kamenický code' 'a\nb\tc\n'
refuses 1 'would take for a colour code' '═══\n'
refuses 2 'line is 74 bytes long' "ok\n{1}a$a72\n"
refuses 801 'at most 800 lines' "$lines801"

[ "$failures" -eq 0 ] || exit 1
