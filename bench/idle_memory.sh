#!/usr/bin/env bash
# Measures the memory of the app left idle after its launch: a stored session restores the first
# of 50 more servers, the window stays shown and nobody touches it; at each sample time the
# app's RSS and PSS are read from /proc/PID/smaps_rollup.
#
#   bash bench/idle_memory.sh [--runs N] [--at SECONDS,...] <bin folder>...
#
# Each <bin folder> holds a built runner with its app library (the bin/ of what scripts/run.sh
# builds, or a copy of one); the launches go round the folders in turn, N each (3 unless told),
# sampled at 60 and 300 s unless told, so that a change in the machine's load or disk cache
# touches all alike. Everything runs private to this script (bench/private_desktop.sh), and one
# launch of each folder that is not counted lets the app store what it keeps between launches.
# The devserver and the session helper come from $BELMIQ_BUILD_DIR (build-test-optimised).
# Prints one JSON line per launch and the medians per folder and sample time.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=3
at=60,300
while [[ $# -gt 0 ]]; do
  case $1 in
  --runs) runs=$2; shift 2 ;;
  --at) at=$2; shift 2 ;;
  *) break ;;
  esac
done
[[ $# -gt 0 ]] || { echo "usage: $0 [--runs N] [--at SECONDS,...] <bin folder>..." >&2; exit 2; }
[[ $at =~ ^[0-9]+(,[0-9]+)*$ ]] || { echo "--at takes seconds separated by commas" >&2; exit 2; }
tools=$PWD/${BELMIQ_BUILD_DIR:-build-test-optimised}/bin
for folder in "$@"; do
  [[ -x $folder/belmiq ]] || { echo "no runner in $folder" >&2; exit 1; }
done

source bench/private_desktop.sh

app=
end_app() {
  [[ -n $app ]] || return 0
  kill -TERM "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  app=
}
trap 'end_app; stop_private_desktop' EXIT

# Starts the runner as scripts/run.sh does, in a session of its own (setsid execs in place, so
# the pid is the runner's).
launch() {
  setsid "$1/belmiq" >>"$work/app.log" 2>&1 &
  app=$!
}

# One JSON object of the rollup's figures, in kB.
sample() {
  awk -v at="$1" '
    /^(Rss|Pss|Pss_Anon|Pss_File|Pss_Shmem|Anonymous):/ { name = tolower($1); sub(":", "", name); kb[name] = $2 }
    END { printf "{\"at_s\":%d,\"rss_kb\":%d,\"pss_kb\":%d,\"anonymous_kb\":%d,\"pss_file_kb\":%d,\"pss_shmem_kb\":%d}",
                 at, kb["rss"], kb["pss"], kb["anonymous"], kb["pss_file"], kb["pss_shmem"] }' \
    "/proc/$app/smaps_rollup"
}

echo "load before: $(uptime)"
for folder in "$@"; do
  launch "$folder"
  sleep 15
  end_app
done
IFS=, read -ra times <<<"$at"
results=$work/results
for run in $(seq "$runs"); do
  for folder in "$@"; do
    launch "$folder"
    started=$(date +%s.%N)
    samples=()
    for time in "${times[@]}"; do
      sleep "$(awk -v started="$started" -v now="$(date +%s.%N)" -v at="$time" \
        'BEGIN { left = started + at - now; print (left > 0 ? left : 0) }')"
      kill -0 "$app" 2>/dev/null || { echo "$folder/belmiq ended before ${time} s; its output is in $work/app.log" >&2; exit 1; }
      samples+=("$(sample "$time")")
    done
    end_app
    line="[$(IFS=,; echo "${samples[*]}")]"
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
    for record in json.loads(line):
        by_folder.setdefault(folder, {}).setdefault(record["at_s"], []).append(record)
for folder, by_time in by_folder.items():
    for at_s, records in by_time.items():
        parts = []
        for name in ("rss", "pss", "anonymous"):
            values = sorted(record[name + "_kb"] / 1024 for record in records)
            parts.append(f"{name} {statistics.median(values):.1f} MB ({values[0]:.1f}-{values[-1]:.1f})")
        print(f"{folder} at {at_s} s: {len(records)} launches; " + "; ".join(parts))
PY
