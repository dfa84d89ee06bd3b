#!/usr/bin/env bash
# Installs what is missing, builds the test tree with AddressSanitizer and UBSan in build-test/
# (or $BELMIQ_TEST_BUILD_DIR) and runs every test; non-zero on any failure or sanitizer report.
# Extra arguments go to ctest (e.g. -R BootTest).
set -euo pipefail
cd "$(dirname "$0")/.."
export BELMIQ_BUILD_DIR=${BELMIQ_TEST_BUILD_DIR:-build-test}
started=$SECONDS
BELMIQ_SANITIZE=ON bash scripts/build.sh
echo "[test] build: $((SECONDS - started)) s"
export QT_QPA_PLATFORM=offscreen
# What an earlier run left would be taken for this run's failures.
rm -f "$BELMIQ_BUILD_DIR/Testing/Temporary/LastTestsFailed.log"
ctest --test-dir "$BELMIQ_BUILD_DIR" --output-on-failure --parallel "${BELMIQ_JOBS:-$(nproc)}" "$@" || {
  bash scripts/failed_tests.sh "$BELMIQ_BUILD_DIR"
  exit 1
}
