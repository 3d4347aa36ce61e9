#!/bin/sh
# The shell completions: bash's, run in bash as it completes a typed line,
# offers each option that --help lists and no other, the values of those
# that take few, and folders or files where a name is due; zsh's parses,
# loads through compinit for both programs, and names the same options.
# Usage: completion_test.sh VYX VYX_PACK SOURCE_DIR WORK_DIR
set -u
vyx=$1
vyx_pack=$2
source=$3
work=$4
rm -rf "$work"
mkdir -p "$work/here/sub"
: >"$work/here/subtext.txt"
bash_file=$source/packaging/completion/vyx.bash
zsh_file=$source/packaging/completion/_vyx
failures=0
fail() {
  printf 'FAIL: %s\n' "$1"
  failures=$((failures + 1))
}

# The options a --help page lists: each line of its option table (indented
# two or six columns, then a dash) up to the blanks before its words.
help_options() {
  "$1" --help | sed -n 's/^\(  \|      \)\(-[^ ].*\)$/\2/p' | sed 's/  .*//' |
    tr ', ' '\n\n' | grep -E '^--?[A-Za-z][A-Za-z-]*$' | sort -u
}

# What bash offers for the line "$@" (its last word the one completed), in
# the folder here/, one a line, sorted.
complete_line() {
  (cd "$work/here" && bash -c '
    . /usr/share/bash-completion/bash_completion || exit 1
    . "$0" || exit 1
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    function=$(complete -p "$1" | sed "s/.*-F \([^ ]*\) .*/\1/")
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"
  ' "$bash_file" "$@") | sed '/^$/d' | sort
}

[ -f /usr/share/bash-completion/bash_completion ] ||
  fail "no /usr/share/bash-completion/bash_completion (Debian package bash-completion)"
bash -n "$bash_file" || fail "bash cannot parse $bash_file"

for program in vyx vyx-pack; do
  binary=$vyx
  [ "$program" = vyx-pack ] && binary=$vyx_pack
  help_options "$binary" >"$work/$program.help"
  [ "$(wc -l <"$work/$program.help")" -ge 8 ] || fail "$program --help lists few options: $(cat "$work/$program.help")"
  complete_line "$program" - >"$work/$program.bash"
  diff "$work/$program.help" "$work/$program.bash" >"$work/$program.diff" ||
    fail "bash completes $program's options otherwise than --help lists them (< --help, > bash): $(cat "$work/$program.diff")"
  # zsh's specs: each option's name stands before its [description], or
  # before the , or } of a {-x,--long} pair.
  sed -n "/^  $program)/,/;;/p" "$zsh_file" | grep -oE -- '-{1,2}[A-Za-z][A-Za-z-]*[[,}]' |
    sed 's/.$//' | sort -u >"$work/$program.zsh"
  diff "$work/$program.help" "$work/$program.zsh" >"$work/$program.zdiff" ||
    fail "zsh completes $program's options otherwise than --help lists them (< --help, > zsh): $(cat "$work/$program.zdiff")"
done

# Typed lines, what bash offers for their last word (one a line; "-" for
# nothing), and what the case is.
check() {
  expected=$1
  shift
  got=$(complete_line "$@" | tr '\n' ' ' | sed 's/ $//')
  [ "$got" = "$expected" ] || fail "bash on '$*': '$got', not '$expected'"
}
check '1 2 3 4 5 6 7 8' vyx --scale ''
check '1 2 3 4 5 6 7 8' vyx --scale=''
check 'Kamenicky' vyx --encoding K
check 'ISO-8859-2' vyx-pack --encoding I
check 'sub' vyx -C su
check 'sub subtext.txt' vyx su
check 'sub subtext.txt' vyx --headless --script su
check 'sub subtext.txt' vyx-pack -o su
check 'sub subtext.txt' vyx-pack su
check '' vyx --limit ''
# One host a run: the others' options are not offered once it is named.
check '--scale --script' vyx --s
check '--scale' vyx --window --s
check '--script' vyx --headless --s
check '--keep-screen' vyx --terminal --k
check '' vyx --window --h
# Decoding takes none of packing's options.
check '--no-padding' vyx-pack --n
check '' vyx-pack --decode --n
check '' vyx-pack -d --w

# zsh: the file parses, and compinit finds it for both programs.
if command -v zsh >/dev/null; then
  zsh -n "$zsh_file" 2>"$work/zsh.err" || fail "zsh cannot parse $zsh_file: $(cat "$work/zsh.err")"
  mkdir -p "$work/zsh"
  cp "$zsh_file" "$work/zsh/_vyx"
  loaded=$(HOME=$work ZDOTDIR=$work zsh -f -c '
    fpath=("$1" $fpath)
    autoload -Uz compinit && compinit -u -D
    print -r -- "${_comps[vyx]} ${_comps[vyx-pack]}"
  ' zsh "$work/zsh" 2>&1)
  [ "$loaded" = "_vyx _vyx" ] || fail "compinit does not load _vyx for vyx and vyx-pack: $loaded"
else
  fail "no zsh (Debian package zsh)"
fi

[ "$failures" -eq 0 ] || exit 1
