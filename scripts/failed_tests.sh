#!/usr/bin/env bash
# Prints, for each test of the last ctest run in build dir $1 that failed, the lines that say why:
# gtest's failure messages and sanitizer summaries, or else the last lines it printed (a test that
# timed out). Short on purpose: it is what a CI log's tail keeps.
set -euo pipefail
log_dir="$1/Testing/Temporary"
[[ -s "$log_dir/LastTestsFailed.log" ]] || exit 0
echo "== why the failed tests failed"
cut -d: -f2- "$log_dir/LastTestsFailed.log" | while read -r name; do
  awk -v name="$name" '
    function report() {
      if (!reasons) for (i = (count > 4 ? count - 3 : 1); i <= count; i++) print name ": " tail[i]
    }
    /^[0-9]+\/[0-9]+ Testing: / { if (inside) report(); inside = ($3 == name); next }
    !inside { next }
    /^Output:$|^-+$/ { next }
    /^<end of output>$/ { report(); inside = 0; next }
    /: Failure$/ { print name ": " $0; context = 3; reasons++; next }
    context > 0 { print "    " $0; context--; next }
    /SUMMARY: / { print name ": " $0; reasons++; next }
    { tail[++count] = $0 }
    END { if (inside) report() }
  ' "$log_dir/LastTest.log" | head -n 12
done
