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
failed_log=$BELMIQ_BUILD_DIR/Testing/Temporary/LastTestsFailed.log
rm -f "$failed_log"
ctest --test-dir "$BELMIQ_BUILD_DIR" --output-on-failure --parallel "${BELMIQ_JOBS:-$(nproc)}" "$@" || {
  # Two kinds of test get one more run, alone: those that carry live media through GStreamer (all
  # their cases can pass and LeakSanitizer's thread tracer still crash at exit while GStreamer's
  # threads wind down; the microphone test and the kingdom game's room test run the engine too),
  # and the end-to-end ones, whose client processes and server share a loaded machine with every
  # other suite. Any other failure, or a second one of theirs, fails the run.
  live=$({ ctest --test-dir "$BELMIQ_BUILD_DIR" -N -L "^test_(core_livekit|packages_rtcweave_native|features_voice_conquest_double)$"
    ctest --test-dir "$BELMIQ_BUILD_DIR" -N -R "e2e|TwoClient|MicTestTest"; } | sed -n 's/^ *Test *#[0-9]*: //p' | sort -u)
  failed=$(cut -d: -f2- "$failed_log" 2>/dev/null | sort || true)
  if [[ -n "$failed" && -z "$(comm -23 <(echo "$failed") <(echo "$live"))" ]]; then
    echo "[test] only live-media or end-to-end tests failed; running them once more: $(echo $failed)"
    ctest --test-dir "$BELMIQ_BUILD_DIR" --output-on-failure --rerun-failed && exit 0
  fi
  bash scripts/failed_tests.sh "$BELMIQ_BUILD_DIR"
  exit 1
}
