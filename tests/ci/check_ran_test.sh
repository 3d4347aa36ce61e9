#!/bin/sh
# .ci/check_ran on ctest logs and test lists made for it, with the build's
# list of the web tests: a run where every test ran and the web tests are
# registered passes; a skipped or not-run test, or a missing web test, fails
# and is named.
# Usage: check_ran_test.sh SOURCE_DIR WORK_DIR WEB_TESTS
. "$(dirname "$0")/../support/shell_test.sh"
check=$1/.ci/check_ran
web_tests=$3

cat >"$work/ran.log" <<'LOG'
1/3 Test #1: a .....   Passed    0.01 sec
100% tests passed, 0 tests failed out of 3

Total Test time (real) =   0.04 sec
LOG
cat >"$work/skipped.log" <<'LOG'
100% tests passed, 0 tests failed out of 3

Total Test time (real) =   0.04 sec

The following tests did not run:
	182 - WindowRun.PlaysTheExitTone (Skipped)
	 7 - terminal_x11 (Not Run)
LOG
# ctest -N's list: a test, then the web tests (the second of them left out
# of the other list).
[ "$(grep -c . "$web_tests")" -ge 2 ] || fail "fewer than two web tests in $web_tests"
awk 'BEGIN { print "Test project /b"; print "  Test   #1: a" }
     { printf "  Test #%d: %s\n", 239 + NR, $0 }
     END { print ""; printf "Total Tests: %d\n", NR + 1 }' "$web_tests" >"$work/all.list"
missing=$(sed -n 2p "$web_tests")
grep -v ": $missing\$" "$work/all.list" >"$work/one-missing.list"

bash "$check" "$work/ran.log" "$work/all.list" "$web_tests" >"$work/out" 2>&1 ||
  fail "a full run is refused: $(cat "$work/out")"
bash "$check" "$work/skipped.log" "$work/all.list" "$web_tests" >"$work/out" 2>&1 &&
  fail "skipped tests pass"
grep -q 'WindowRun.PlaysTheExitTone (Skipped)' "$work/out" || fail "the skipped test is not named"
grep -q 'terminal_x11 (Not Run)' "$work/out" || fail "the test not run is not named"
bash "$check" "$work/ran.log" "$work/one-missing.list" "$web_tests" >"$work/out" 2>&1 &&
  fail "a missing web test passes"
grep -q "web test $missing is not registered" "$work/out" || fail "the missing web test is not named"
[ "$(grep -c 'is not registered' "$work/out")" -eq 1 ] ||
  fail "a registered web test is named as missing: $(cat "$work/out")"
: >"$work/none"
bash "$check" "$work/ran.log" "$work/all.list" "$work/none" >"$work/out" 2>&1 &&
  fail "an empty list of web tests passes"

end_test
