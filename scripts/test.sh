#!/usr/bin/env bash
# Installs what is missing and runs every test in two trees: the sanitizer tree (AddressSanitizer
# and UBSan; build-test/, or $BELMIQ_TEST_BUILD_DIR) and the optimised tree, built as users get
# the app (build-test-optimised/, or $BELMIQ_OPTIMISED_TEST_BUILD_DIR), where faults of the
# optimiser show that the sanitizers' runtime hides. BELMIQ_TEST_TREES names the trees to run
# ("sanitizer optimised" by default). Non-zero on any failure or sanitizer report. Extra arguments
# go to ctest (e.g. -R BootTest).
set -euo pipefail
cd "$(dirname "$0")/.."
for tree in ${BELMIQ_TEST_TREES:-sanitizer optimised}; do
  case $tree in
    sanitizer) build_dir=${BELMIQ_TEST_BUILD_DIR:-build-test} sanitize=ON ;;
    optimised) build_dir=${BELMIQ_OPTIMISED_TEST_BUILD_DIR:-build-test-optimised} sanitize=OFF ;;
    *) echo "[test] unknown tree \"$tree\" (sanitizer, optimised)" >&2; exit 2 ;;
  esac
  started=$SECONDS
  BELMIQ_BUILD_DIR=$build_dir BELMIQ_SANITIZE=$sanitize bash scripts/build.sh
  echo "[test] $tree tree build: $((SECONDS - started)) s"
  started=$SECONDS
  bash scripts/run_tests.sh "$build_dir" "$@"
  echo "[test] $tree tree tests: $((SECONDS - started)) s"
done
