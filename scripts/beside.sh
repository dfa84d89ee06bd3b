# Sourced. Runs a build beside other work, on the processor time that work leaves: the lowest
# priority for processor and disk, and its compilers the first the kernel ends if memory runs
# short, so that the work beside it neither slows down nor fails for it. It is meant to be
# stopped, and what it leaves half done is finished in the foreground afterwards.
#
#   start_beside <log> <command...>   the command's environment gets BELMIQ_JOBS
#   stop_beside                       interrupted, ninja removes what its compilers half wrote;
#                                     also run when the script that started it exits
#
# A unity batch takes up to 3.5 GB of compiler memory (see build.sh) and a running test up to
# about 1 GB, with two more tests than processors: the build compiles only as many batches at
# once as the memory the tests leave holds, at least one.
beside_pids=()

start_beside() {
  local log=$1
  shift
  local jobs
  jobs=$(awk -v tests=$(($(nproc) + 2)) -v cores="$(nproc)" '/^MemAvailable:/ {
    jobs = int(($2 / 1024 / 1024 - tests) / 3.5)
    print (jobs < 1 ? 1 : (jobs > cores ? cores : jobs)) }' /proc/meminfo)
  mkdir -p "$(dirname "$log")"
  # A session of its own, so that stopping it reaches every compiler it runs. The kernel schedules
  # a session as a group, which gets a fair share against the others whatever the nice value of
  # its processes: the group itself gets the lowest priority.
  (
    echo 1000 >/proc/self/oom_score_adj
    BELMIQ_JOBS=$jobs exec setsid bash -c \
      'echo 19 2>/dev/null >/proc/self/autogroup; exec nice -n 19 ionice -c 3 -t "$@"' _ "$@"
  ) >"$log" 2>&1 &
  beside_pids+=($!)
  trap stop_beside EXIT
}

stop_beside() {
  local pid
  for pid in "${beside_pids[@]}"; do
    kill -INT -- "-$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  beside_pids=()
}
