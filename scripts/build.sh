#!/usr/bin/env bash
# Configures and builds into build/ (or $BELMIQ_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
build_dir=${BELMIQ_BUILD_DIR:-build}
export CCACHE_DIR=${CCACHE_DIR:-$PWD/.cache/ccache}
export CCACHE_SLOPPINESS=time_macros,include_file_mtime,include_file_ctime
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-2G}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${BELMIQ_BUILD_TYPE:-RelWithDebInfo} >/dev/null
cmake --build "$build_dir" --parallel "${BELMIQ_JOBS:-$(nproc)}"
