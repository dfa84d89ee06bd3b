#!/usr/bin/env bash
# Builds the fuzz targets (message text parsers, link recognisers, JSON with the record readers,
# message text layout time) with clang (libFuzzer, AddressSanitizer, UBSan) in build-fuzz/ and runs each for
# BELMIQ_FUZZ_SECONDS (default 20). Non-zero on a crash, a sanitizer report or a broken result
# check; the failing input is left in build-fuzz/.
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

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in "${targets[@]}"; do
  # New inputs go to the working corpus; the checked-in seeds are only read.
  corpus="$build_dir/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  "$build_dir/bin/${target}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -artifact_prefix="$build_dir/$target-" -print_final_stats=1 "$corpus" "fuzz/corpus/$target"
done
