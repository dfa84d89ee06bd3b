#!/usr/bin/env bash
# Builds the markup parser fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) in
# build-fuzz/ and runs it for BELMIQ_FUZZ_SECONDS (default 30). Non-zero on a crash, a sanitizer
# report or a broken result check; the failing input is left in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build_dir=build-fuzz
seconds=${BELMIQ_FUZZ_SECONDS:-30}
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.cache/ccache}
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DBELMIQ_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build_dir" --parallel "${BELMIQ_JOBS:-$(nproc)}" --target markup_parser_fuzz

# New inputs go to the working corpus; the checked-in seeds are only read.
corpus="$build_dir/corpus"
mkdir -p "$corpus"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build_dir/bin/markup_parser_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
  -artifact_prefix="$build_dir/" -print_final_stats=1 "$corpus" fuzz/corpus
