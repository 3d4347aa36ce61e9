# What every shell test starts with, sourced first (POSIX sh): unset
# variables are errors, the test's second argument is its work folder,
# $work, made afresh; fail MESSAGE says FAIL: MESSAGE and counts it, and
# end_test, the test's last line, fails the test when anything failed.
set -u
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  printf 'FAIL: %s\n' "$1"
  failures=$((failures + 1))
}
end_test() {
  [ "$failures" -eq 0 ] || exit 1
}
