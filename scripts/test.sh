#!/usr/bin/env bash
# Installs what is missing and runs every test in two trees: the sanitizer tree (AddressSanitizer
# and UBSan; build-test/, or $BELMIQ_TEST_BUILD_DIR) and the optimised tree, built as users get
# the app (build-test-optimised/, or $BELMIQ_OPTIMISED_TEST_BUILD_DIR), where faults of the
# optimiser show that the sanitizers' runtime hides. BELMIQ_TEST_TREES names the trees to run
# ("sanitizer optimised" by default). Non-zero on any failure or sanitizer report. Extra arguments
# go to ctest (e.g. -R BootTest).
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a trees <<<"${BELMIQ_TEST_TREES:-sanitizer optimised}"
for tree in "${trees[@]}"; do
  case $tree in
    sanitizer | optimised) ;;
    *) echo "[test] unknown tree \"$tree\" (sanitizer, optimised)" >&2; exit 2 ;;
  esac
done

tree_dir() {
  if [[ $1 == sanitizer ]]; then
    echo "${BELMIQ_TEST_BUILD_DIR:-build-test}"
  else
    echo "${BELMIQ_OPTIMISED_TEST_BUILD_DIR:-build-test-optimised}"
  fi
}

sanitize_of() {
  if [[ $1 == sanitizer ]]; then echo ON; else echo OFF; fi
}

build_tree() {
  BELMIQ_BUILD_DIR=$(tree_dir "$1") BELMIQ_SANITIZE=$(sanitize_of "$1") bash scripts/build.sh
}

# While a tree's tests run, the next tree compiles on what they leave of the processors (a test
# spends much of its time waiting on its peers and timers, and the live-media suites run alone);
# it is stopped when the tests end, and its build then finishes in the foreground.
source scripts/beside.sh

for index in "${!trees[@]}"; do
  tree=${trees[index]}
  started=$SECONDS
  build_tree "$tree"
  echo "[test] $tree tree build: $((SECONDS - started)) s"
  next=${trees[index + 1]:-}
  if [[ -n $next ]]; then
    start_beside "$(tree_dir "$next")/build-beside-tests.log" \
      env BELMIQ_BUILD_DIR="$(tree_dir "$next")" BELMIQ_SANITIZE="$(sanitize_of "$next")" bash scripts/build.sh
  fi
  started=$SECONDS
  status=0
  bash scripts/run_tests.sh "$(tree_dir "$tree")" "$@" || status=$?
  echo "[test] $tree tree tests: $((SECONDS - started)) s"
  stop_beside
  ((status == 0)) || exit "$status"
done
