#!/usr/bin/env bash
# Installs what is missing, builds the test tree with AddressSanitizer and UBSan in build-test/
# (or $BELMIQ_TEST_BUILD_DIR) and runs every test; non-zero on any failure or sanitizer report.
# Extra arguments go to ctest (e.g. -R BootTest).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BELMIQ_TEST_BUILD_DIR:-build-test}
started=$SECONDS
BELMIQ_BUILD_DIR=$build_dir BELMIQ_SANITIZE=ON bash scripts/build.sh
echo "[test] build: $((SECONDS - started)) s"
bash scripts/run_tests.sh "$build_dir" "$@"
