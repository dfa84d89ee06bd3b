#!/usr/bin/env bash
# Builds the fuzz targets (message text parsers, link recognisers, JSON with the record readers,
# message text layout time) with clang (libFuzzer, AddressSanitizer, UBSan) in build-fuzz/ and runs each for
# BELMIQ_FUZZ_SECONDS (default 20). Non-zero on a crash, a sanitizer report or a broken result
# check; the failing input is left in build-fuzz/. --build-only stops after the build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build_dir=build-fuzz
seconds=${BELMIQ_FUZZ_SECONDS:-20}
targets=(markup_parser link_recognisers json_records paragraph_layout)
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.cache/ccache}
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DBELMIQ_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" --parallel "${BELMIQ_JOBS:-$(nproc)}" --target "${targets[@]/%/_fuzz}"
[[ ${1:-} == --build-only ]] && exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Each target has a core of its own for its time: as many run side by side as there are jobs,
# and their output follows in the targets' order.
fuzz_one() {
  local target=$1
  # New inputs go to the working corpus; the checked-in seeds are only read.
  local corpus="$build_dir/corpus/$target"
  mkdir -p "$corpus"
  "$build_dir/bin/${target}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -artifact_prefix="$build_dir/$target-" -print_final_stats=1 "$corpus" "fuzz/corpus/$target" \
    >"$build_dir/$target.log" 2>&1
}
export -f fuzz_one
export build_dir seconds
status=0
printf '%s\n' "${targets[@]}" | xargs -P "${BELMIQ_JOBS:-$(nproc)}" -I{} bash -c 'fuzz_one "$1"' _ {} || status=1
for target in "${targets[@]}"; do
  echo "== $target: $seconds s"
  cat "$build_dir/$target.log"
done
if (( status )); then
  echo "[fuzz] a target failed: its output above says why" >&2
fi
exit $status
