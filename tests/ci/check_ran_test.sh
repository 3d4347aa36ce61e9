#!/bin/sh
# .ci/check_ran on ctest logs and test lists made for it: a run where every
# test ran and the web tests are registered passes; a skipped or not-run
# test, or a missing web test, fails and is named.
# Usage: check_ran_test.sh SOURCE_DIR WORK_DIR
set -u
check=$1/.ci/check_ran
work=$2
rm -rf "$work"
mkdir -p "$work"
failures=0
fail() {
  printf 'FAIL: %s\n' "$1"
  failures=$((failures + 1))
}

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
cat >"$work/all.list" <<'LOG'
Test project /b
  Test   #1: a
  Test #240: web_node_matches_headless
  Test #241: web_page_in_browser
  Test #242: web_page_for_visitors
  Test #243: web_page_judged
  Test #244: web_serves_the_site_only

Total Tests: 6
LOG
grep -v web_page "$work/all.list" >"$work/no-browser.list"

bash "$check" "$work/ran.log" "$work/all.list" >"$work/out" 2>&1 ||
  fail "a full run is refused: $(cat "$work/out")"
bash "$check" "$work/skipped.log" "$work/all.list" >"$work/out" 2>&1 && fail "skipped tests pass"
grep -q 'WindowRun.PlaysTheExitTone (Skipped)' "$work/out" || fail "the skipped test is not named"
grep -q 'terminal_x11 (Not Run)' "$work/out" || fail "the test not run is not named"
bash "$check" "$work/ran.log" "$work/no-browser.list" >"$work/out" 2>&1 &&
  fail "a missing web test passes"
grep -q 'web_page_in_browser is not registered' "$work/out" || fail "the missing web test is not named"
grep -q 'web_node_matches_headless' "$work/out" && fail "a registered web test is named as missing"

[ "$failures" -eq 0 ] || exit 1
