#!/usr/bin/env bash
# Configures and builds into build/ (or $BELMIQ_BUILD_DIR). BELMIQ_SANITIZE=ON builds with
# AddressSanitizer and UBSan (scripts/test.sh does, in its own folder); unset, a folder keeps
# what it was configured with (off for a new one). BELMIQ_TESTS=OFF leaves the tests out of the
# tree; BELMIQ_BENCH=ON adds the benchmarks (belmiq_bench). BELMIQ_TARGETS (space-separated)
# builds only those targets instead of everything.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build_dir=${BELMIQ_BUILD_DIR:-build}
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.cache/ccache}
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
# Paths under the checkout are cached as relative ones, and the build folder is not part of a
# compile's key, so that a second tree (the tests' own objects compile alike in every tree) and
# another checkout find what the first one compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-4G}
options=(-DCMAKE_BUILD_TYPE="${BELMIQ_BUILD_TYPE:-RelWithDebInfo}")
[[ -n "${BELMIQ_SANITIZE:-}" ]] && options+=(-DBELMIQ_SANITIZE="$BELMIQ_SANITIZE")
[[ -n "${BELMIQ_TESTS:-}" ]] && options+=(-DBUILD_TESTING="$BELMIQ_TESTS")
[[ -n "${BELMIQ_BENCH:-}" ]] && options+=(-DBELMIQ_BENCH="$BELMIQ_BENCH")
cmake -S . -B "$build_dir" -G Ninja "${options[@]}" >/dev/null
targets=()
for target in ${BELMIQ_TARGETS:-}; do
  targets+=(--target "$target")
done
# A unity batch takes up to 3.5 GB of compiler memory (a test batch of 64 sources: 3.2 GB, the
# largest app batch 2.8 GB), so a machine with less memory than that for each core compiles fewer
# batches at once than it has cores.
memory_jobs=$(awk '/^MemAvailable:/ { print int($2 / (3.5 * 1024 * 1024)) }' /proc/meminfo)
jobs=$(nproc)
((memory_jobs < jobs)) && jobs=$((memory_jobs > 0 ? memory_jobs : 1))
cmake --build "$build_dir" --parallel "${BELMIQ_JOBS:-$jobs}" "${targets[@]}"
