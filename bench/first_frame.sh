#!/usr/bin/env bash
# Times the launch of the app from the X server's side: how long after the runner starts its
# window's first frame is on the screen, and when the restored server's rail, its header and its
# channel column show what they show once the launch has settled.
#
#   bash bench/first_frame.sh [--runs N] [--frames-to folder] <bin folder>...
#
# Each <bin folder> holds a built runner with its app library (bin/ of a build tree, or a copy of
# one); the launches go round the folders in turn, N each (15 unless told), so that a change in
# the machine's load touches all alike. Everything runs private to this script
# (bench/private_desktop.sh: a display, a keyring, a devserver with 50 more servers, a stored
# session), and one launch of each folder that is not counted lets the app store what it keeps
# between launches.
# The devserver and this script's helper come from $BELMIQ_BUILD_DIR (build-test-optimised).
# Prints one JSON line per launch and the medians per folder.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=15
frames_to=
while [[ $# -gt 0 ]]; do
  case $1 in
  --runs) runs=$2; shift 2 ;;
  --frames-to) frames_to=$2; shift 2 ;;
  *) break ;;
  esac
done
[[ $# -gt 0 ]] || { echo "usage: $0 [--runs N] [--frames-to folder] <bin folder>..." >&2; exit 2; }
tools=$PWD/${BELMIQ_BUILD_DIR:-build-test-optimised}/bin
for folder in "$@"; do
  [[ -x $folder/belmiq ]] || { echo "no runner in $folder" >&2; exit 1; }
done

source bench/private_desktop.sh

# The runner's window opens at (10, 10), 1280 x 720; the parts are in its own coordinates: the
# rail above the account corner, the column's header with the server's name, its channels.
watch=(--area 10,10,1280,720 --for-ms 3000
  --region rail=0,0,72,664 --region header=72,0,240,64 --region column=72,64,240,600)
echo "load before: $(uptime)"
for folder in "$@"; do
  "$tools/belmiq_first_frame" watch "${watch[@]}" -- "$folder/belmiq" >/dev/null
done
results=$work/results
for run in $(seq "$runs"); do
  for folder in "$@"; do
    frames=()
    [[ -n $frames_to ]] && frames=(--frames-to "$frames_to/$(basename "$(dirname "$folder")")-$run")
    line=$("$tools/belmiq_first_frame" watch "${watch[@]}" "${frames[@]}" -- "$folder/belmiq")
    echo "$folder $line"
    echo "$folder $line" >>"$results"
  done
done
echo "load after: $(uptime)"
python3 - "$results" <<'PY'
import json, statistics, sys
by_folder = {}
for entry in open(sys.argv[1]):
    folder, line = entry.split(" ", 1)
    record = json.loads(line)
    values = {"first_frame": record["first_frame_ms"], **record["settled_ms"]}
    for name, value in values.items():
        by_folder.setdefault(folder, {}).setdefault(name, []).append(value)
for folder, names in by_folder.items():
    parts = []
    for name, values in names.items():
        seen = sorted(v for v in values if v is not None)
        missing = len(values) - len(seen)
        text = f"{name} {statistics.median(seen):.0f} ms ({seen[0]}-{seen[-1]})" if seen else f"{name} never"
        parts.append(text + (f", {missing} never" if missing else ""))
    print(f"{folder}: {len(next(iter(names.values())))} launches; " + "; ".join(parts))
PY
