#!/usr/bin/env bash
# Runs the tests of the built tree $1 with CTest (further arguments go to ctest); non-zero on any
# failure. A failed run ends with the digest of why each failed test failed (failed_tests.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
shift
export QT_QPA_PLATFORM=offscreen
# Two kinds of test get one more run, alone: those that carry live media through GStreamer (all
# their cases can pass and LeakSanitizer's thread tracer still crash at exit while GStreamer's
# threads wind down; the microphone test, the kingdom game's room test, the voice and video tabs'
# engine and every suite of the share room and the camera room of the voice area run the engine
# too, and a machine loaded by every other suite can starve their signalling's ping),
# and the end-to-end ones, whose client processes and server share a loaded machine with every
# other suite. Any other failure, or a second one of theirs, fails the run.
# Listed before the run: a listing is a CTest run of its own and replaces the run's log, which the
# digest reads. CTest's names match case by case: the end-to-end suites are "…E2eTest" and
# "e2e…", while "E2ee…" names the encryption's own suites.
live=$({ ctest --test-dir "$build_dir" -N -L "^test_(core_livekit|packages_rtcweave_native)$"
  ctest --test-dir "$build_dir" -N -R "^(HomeShare|ScreenShare|ScreenSelect)|E2eTest|e2e[A-Z]|TwoClient|MicTestTest|KingdomRoomDoubleTest|Settings(Voice|Video)TabTest|VoiceCameraTilesTest|VoiceRoomFiveClientsTest"; } | sed -n 's/^ *Test *#[0-9]*: //p' | sort -u)
# What an earlier run left would be taken for this run's failures.
failed_log=$build_dir/Testing/Temporary/LastTestsFailed.log
rm -f "$failed_log"
# Two more tests than cores: a test spends part of its time waiting on its peers, its server and
# its timers, and on two cores two extra kept the optimised tree's run 15 % shorter (390 s against
# 461 s) at the same CPU time.
ctest --test-dir "$build_dir" --output-on-failure --parallel "${BELMIQ_JOBS:-$(($(nproc) + 2))}" "$@" && exit 0
failed=$(cut -d: -f2- "$failed_log" 2>/dev/null | sort || true)
if [[ -n "$failed" && -z "$(comm -23 <(echo "$failed") <(echo "$live"))" ]]; then
  echo "[test] only live-media or end-to-end tests failed; running them once more: $(echo $failed)"
  ctest --test-dir "$build_dir" --output-on-failure --rerun-failed && exit 0
fi
bash scripts/failed_tests.sh "$build_dir"
exit 1
