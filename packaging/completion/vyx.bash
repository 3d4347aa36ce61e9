# bash completion for vyx and vyx-pack: their options, the values of those
# that take few, and files. Installed as completions/vyx, with vyx-pack a
# link to it, so that bash-completion loads it for either.

# The encodings vyx and vyx-pack detect; --encoding takes any iconv name.
_vyx_encodings='UTF-8 UTF-16 WINDOWS-1250 ISO-8859-2 CP852 Kamenicky'

_vyx() {
  local cur prev words cword split
  _init_completion -s || return
  case $prev in
    -C)
      _filedir -d
      return
      ;;
    --scale)
      COMPREPLY=($(compgen -W '1 2 3 4 5 6 7 8' -- "$cur"))
      return
      ;;
    --encoding)
      COMPREPLY=($(compgen -W "$_vyx_encodings" -- "$cur"))
      return
      ;;
    --script | --dump | --png)
      _filedir
      return
      ;;
    --clock | --memory | --limit)
      return
      ;;
  esac
  $split && return
  if [[ $cur == -* ]]; then
    local window='--window --scale --fullscreen --verbose' terminal='--terminal --keep-screen'
    local headless='--headless --script --clock --memory --limit --dump --png'
    local options="-C --encoding --binary --watch -h --help -V --version $window $terminal $headless"
    # One host a run: the options of the others are refused once one is named.
    local word
    for word in "${words[@]:1:cword-1}"; do
      case $word in
        --window) options="-C --encoding --binary --watch $window" ;;
        --terminal) options="-C --encoding --binary --watch $terminal" ;;
        --headless) options="-C --encoding --binary --watch $headless" ;;
      esac
    done
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  _filedir
}
complete -F _vyx vyx

_vyx_pack() {
  local cur prev words cword split
  _init_completion -s || return
  case $prev in
    -o | --output)
      _filedir
      return
      ;;
    --site)
      _filedir -d
      return
      ;;
    --encoding)
      COMPREPLY=($(compgen -W "$_vyx_encodings" -- "$cur"))
      return
      ;;
  esac
  $split && return
  if [[ $cur == -* ]]; then
    local options='-o --output -c --check -h --help -V --version'
    # Decoding takes none of packing's options.
    if [[ " ${words[*]:1:cword-1} " == *' -d '* || " ${words[*]:1:cword-1} " == *' --decode '* ]]; then
      options="$options -d --decode"
    else
      options="$options -d --decode --no-padding --wrap --encoding --site"
    fi
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    return
  fi
  _filedir
}
complete -F _vyx_pack vyx-pack
