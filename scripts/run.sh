#!/usr/bin/env bash
# Builds, starts the devserver and runs Belmiq against it (under Xvfb when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bin=${BELMIQ_BUILD_DIR:-build}/bin

# assets/.env points the app at this port.
log=$(mktemp)
"$bin/belmiq-devserver" --port 8787 >"$log" &
server_pid=$!
trap 'kill $server_pid 2>/dev/null || true; rm -f "$log"' EXIT
for _ in $(seq 50); do
  url=$(grep -o 'http://[^ ]*' "$log" || true)
  [[ -n "$url" ]] && break
  sleep 0.1
done
[[ -n "${url:-}" ]] || { echo "devserver did not start" >&2; exit 1; }
echo "devserver at $url"

if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  xvfb-run -a "$bin/belmiq" "$@"
else
  "$bin/belmiq" "$@"
fi
