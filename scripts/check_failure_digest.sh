#!/usr/bin/env bash
# Runs run_tests.sh on a small CTest tree whose one test fails as a GoogleTest case does, and
# fails unless the run fails and its digest names that test with its failure message.
set -euo pipefail
cd "$(dirname "$0")/.."
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
cat >"$tree/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(failure_digest NONE)
include(CTest)
add_test(NAME Passes COMMAND true)
add_test(NAME Fails COMMAND sh -c "echo '[ RUN      ] Fails.Case'; echo 'fails_test.cpp:7: Failure'; echo 'Expected equality of these values:'; exit 1")
CMAKE
cmake -S "$tree" -B "$tree/build" >/dev/null
if output=$(bash scripts/run_tests.sh "$tree/build" 2>&1); then
  echo "a run with a failing test passed" >&2
  exit 1
fi
digest=$(sed -n '/^== why the failed tests failed$/,$p' <<<"$output")
if ! grep -qx 'Fails: fails_test.cpp:7: Failure' <<<"$digest" || grep -q '^Passes:' <<<"$digest"; then
  printf 'the digest does not give the failed test'"'"'s reason:\n%s\n' "$output" >&2
  exit 1
fi
echo "[check] the failure digest gives the failed test's reason"
