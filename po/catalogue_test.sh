#!/bin/sh
# Holds a translation to the messages' template: every msgid of the
# template translated, none fuzzy, the placeholders of each kept. Names
# each msgid that lacks a translation.
#
#   sh catalogue_test.sh TEMPLATE PO WORK_DIR
set -eu
template=$1 po=$2 work=$3
mkdir -p "$work"
faults=0
# The translation as the template would have it: an msgid it lacks comes
# in untranslated (no fuzzy guesses), one it no longer has drops out.
msgmerge --quiet --no-fuzzy-matching --output-file="$work/merged.po" "$po" "$template"
msgattrib --no-obsolete --untranslated --no-wrap "$work/merged.po" >"$work/untranslated.po"
msgattrib --no-obsolete --only-fuzzy --no-wrap "$work/merged.po" >"$work/fuzzy.po"
for kind in untranslated fuzzy; do
  # Each entry but the header, as its msgid reads.
  entries=$(grep -v '^#' "$work/$kind.po" |
    awk -v RS= '!/^msgid ""\nmsgstr/ { sub(/\nmsgstr.*/, ""); print; print "" }')
  if [ -n "$entries" ]; then
    if [ $kind = fuzzy ]; then
      echo "$po: these msgids have a fuzzy translation, which is not used:"
    else
      echo "$po: these msgids have no translation:"
    fi
    echo "$entries"
    faults=1
  fi
done
# Placeholders and plural forms, as msgfmt checks them.
if ! msgfmt --check --statistics --output-file=/dev/null "$work/merged.po" 2>"$work/statistics"; then
  cat "$work/statistics"
  faults=1
fi
cat "$work/statistics"
grep -q 'untranslated\|fuzzy' "$work/statistics" && faults=1
exit $faults
