#!/usr/bin/env bash
# Installs what is missing and runs every test in two trees: the sanitizer tree (AddressSanitizer
# and UBSan; build-test/, or $BELMIQ_TEST_BUILD_DIR) and the optimised tree, built as users get
# the app (build-test-optimised/, or $BELMIQ_OPTIMISED_TEST_BUILD_DIR), where faults of the
# optimiser show that the sanitizers' runtime hides. BELMIQ_TEST_TREES names the trees to run
# ("sanitizer optimised" by default). Non-zero on any failure or sanitizer report. Extra arguments
# go to ctest (e.g. -R BootTest).
set -euo pipefail
cd "$(dirname "$0")/.."
read -r -a trees <<<"${BELMIQ_TEST_TREES:-sanitizer optimised}"
for tree in "${trees[@]}"; do
  case $tree in
    sanitizer | optimised) ;;
    *) echo "[test] unknown tree \"$tree\" (sanitizer, optimised)" >&2; exit 2 ;;
  esac
done

tree_dir() {
  if [[ $1 == sanitizer ]]; then
    echo "${BELMIQ_TEST_BUILD_DIR:-build-test}"
  else
    echo "${BELMIQ_OPTIMISED_TEST_BUILD_DIR:-build-test-optimised}"
  fi
}

build_tree() {
  local sanitize=OFF
  [[ $1 == sanitizer ]] && sanitize=ON
  BELMIQ_BUILD_DIR=$(tree_dir "$1") BELMIQ_SANITIZE=$sanitize bash scripts/build.sh
}

# While a tree's tests run, the next tree compiles on what they leave of the processors: a test
# spends much of its time waiting on its peers and timers, and the live-media suites run alone.
# Only idle time is taken (the lowest priority for processor and disk), and the build's compilers
# are the first the kernel ends if memory runs short, so the tests neither slow down nor fail for
# it. A unity batch takes up to 3.5 GB of compiler memory (see build.sh) and a running test up to
# about 1 GB: the build compiles only as many batches as the memory the tests leave holds. It is
# stopped when the tests end and the next tree's build then finishes in the foreground with every
# processor, taking up what this one compiled.
start_build_beside_tests() {
  local tests=$(($(nproc) + 2))
  local jobs
  jobs=$(awk -v tests="$tests" '/^MemAvailable:/ { print int(($2 / 1024 / 1024 - tests) / 3.5) }' /proc/meminfo)
  ((jobs > $(nproc))) && jobs=$(nproc)
  ((jobs < 1)) && jobs=1
  # A session of its own, so that stopping it reaches every compiler it runs.
  (
    echo 1000 >/proc/self/oom_score_adj
    BELMIQ_JOBS=$jobs exec setsid nice -n 19 ionice -c 3 -t bash -c 'build_tree "$0"' "$1"
  ) >"$2" 2>&1 &
  beside=$!
}

# Interrupted, ninja removes what its compilers had half written.
stop_build_beside_tests() {
  kill -INT -- "-$beside" 2>/dev/null || true
  wait "$beside" 2>/dev/null || true
}

export -f tree_dir build_tree

beside=
for index in "${!trees[@]}"; do
  tree=${trees[index]}
  started=$SECONDS
  build_tree "$tree"
  echo "[test] $tree tree build: $((SECONDS - started)) s"
  next=${trees[index + 1]:-}
  if [[ -n $next ]]; then
    mkdir -p "$(tree_dir "$next")"
    start_build_beside_tests "$next" "$(tree_dir "$next")/build-beside-tests.log"
  fi
  started=$SECONDS
  status=0
  bash scripts/run_tests.sh "$(tree_dir "$tree")" "$@" || status=$?
  echo "[test] $tree tree tests: $((SECONDS - started)) s"
  [[ -n $next ]] && stop_build_beside_tests
  ((status == 0)) || exit "$status"
done
