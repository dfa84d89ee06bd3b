#!/usr/bin/env bash
# Writes app/startup_code_order.txt: the functions of the app library that a launch runs, from
# its start to a minute of idling on a stored session with 50 servers, for the linker to place
# together at the front of the library's code (see app/CMakeLists.txt). Spread over the whole
# library, the few megabytes of them kept nearly all of its code resident, since the kernel maps
# the pages around each one first touched; side by side, the rest stays on disk until used.
#
#   bash bench/startup_code_order.sh [--seconds N] <bin folder>
#
# <bin folder> holds a runner with its app library, as scripts/run.sh builds them. The launch
# runs under valgrind's callgrind (Debian's valgrind), N seconds (90 unless told: its start is
# some twenty times slower), private to this script as bench/first_frame.sh runs its launches.
# The devserver and the session helper come from $BELMIQ_BUILD_DIR (build-test-optimised).
# Run it again when the start-up path changes much: a function it does not list is placed
# after the listed ones, as the compiler laid it out.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=90
while [[ $# -gt 0 ]]; do
  case $1 in
  --seconds) seconds=$2; shift 2 ;;
  *) break ;;
  esac
done
[[ $# -eq 1 && -x $1/belmiq ]] || { echo "usage: $0 [--seconds N] <bin folder>" >&2; exit 2; }
[[ $seconds =~ ^[0-9]+$ ]] || { echo "--seconds takes a whole number" >&2; exit 2; }
folder=$(cd "$1" && pwd)
tools=$PWD/${BELMIQ_BUILD_DIR:-build-test-optimised}/bin

source bench/private_desktop.sh

# Mangled names, as the linker's ordering file takes them.
setsid valgrind --tool=callgrind --demangle=no --dump-instr=no --compress-strings=no \
  --callgrind-out-file="$work/callgrind.out" "$folder/belmiq" >"$work/app.log" 2>&1 &
app=$!
trap 'kill -TERM "$app" 2>/dev/null || true; wait "$app" 2>/dev/null || true; stop_private_desktop' EXIT
sleep "$seconds"
kill -0 "$app" 2>/dev/null || { echo "the app ended early; its output:" >&2; cat "$work/app.log" >&2; exit 1; }
callgrind_control --dump "$app" >/dev/null
for _ in $(seq 100); do
  compgen -G "$work/callgrind.out.*" >/dev/null && break
  sleep 0.2
done
# Every function of the app library with a cost of its own, sorted so that a new list differs
# from the old one only where the start-up path changed.
python3 - "$work"/callgrind.out.* >app/startup_code_order.txt <<'PY'
import sys
names = set()
for path in sys.argv[1:]:
    object_file = None
    for line in open(path, errors="replace"):
        if line.startswith("ob="):
            object_file = line[3:].strip()
        elif line.startswith("fn=") and object_file and object_file.endswith("/libbelmiq_app.so"):
            names.add(line[3:].strip().split("'")[0])
print("\n".join(sorted(names)))
PY
echo "$(wc -l <app/startup_code_order.txt) functions in app/startup_code_order.txt"
