#!/usr/bin/env bash
# .ci/checked, through which CI runs each step and the test command: a CTest run
# that skipped a test fails it, a clean one passes with its output shown, and a
# failing command keeps its exit status. Then .ci/skips, which lists the skips of
# a run from its JUnit file, so that CI can compare the fresh root's with its own.
#
# Usage: ci_checked.sh <ctest> <.ci/checked> <.ci/skips>
set -u
usage="usage: ci_checked.sh <ctest> <.ci/checked> <.ci/skips>"
ctest=${1:?$usage}
checked=${2:?$usage}
skips=${3:?$usage}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/vtme-checked.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
problems=0
fail() {
    echo "FAIL: $*"
    problems=$((problems + 1))
}

# A project of two tests, the second one skipping (with the code 77) or passing.
project() {
    mkdir -p "$scratch/$1"
    printf 'add_test(first "true")\nadd_test(second "sh" "-c" "exit %s")\n%s\n' "$2" \
        'set_tests_properties(second PROPERTIES SKIP_RETURN_CODE 77)' >"$scratch/$1/CTestTestfile.cmake"
}
project skips 77
project passes 0

# case | command | expected status | expected in the output
while IFS='|' read -r name command expected text; do
    out=$(cd "$scratch" && eval "bash $checked $command" 2>&1)
    status=$?
    [[ $status -eq $expected ]] || fail "$name: exit $status, not $expected: $out"
    grep -q -F -- "$text" <<<"$out" || fail "$name: no '$text' in: $out"
done <<EOF_CASES
a skipped test fails the step|"$ctest" --test-dir skips|1|ci: tests did not run
a clean run passes, output shown|"$ctest" --test-dir passes|0|100% tests passed
a failing command keeps its status|sh -c 'echo out; exit 3'|3|out
EOF_CASES

# A test CTest skipped, a QtTest function's skip with the tree's path in its
# reason, and a test that passed: the first two listed, the path as <tree>.
printf '%s\n' 'add_test(qt "sh" "-c" "echo PASS   : T::a\\(\\); echo SKIP   : T::b\\(\\) no $0" "/the/tree/x")' \
    >>"$scratch/skips/CTestTestfile.cmake"
(cd "$scratch/skips" && "$ctest" --output-junit "$scratch/results.xml" >/dev/null 2>&1)
listed=$(bash "$skips" "$scratch/results.xml" /the/tree)
expected=$(printf '%s\n' 'qt: SKIP : T::b() no <tree>/x' 'second: skipped')
[[ $listed == "$expected" ]] || fail ".ci/skips listed: $listed"

[[ $problems -eq 0 ]] || exit 1
echo "PASS: .ci/checked fails on a skipped test, passes a clean run and keeps a failure's status;" \
    ".ci/skips lists the skips of a run"
