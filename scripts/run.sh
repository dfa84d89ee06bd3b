#!/usr/bin/env bash
# Builds build/ (optimised, no sanitizers), starts the devserver on a free port (or on
# $BELMIQ_DEVSERVER_PORT) with its demo community, which every new account finds on its server
# list, and runs Belmiq against it, under Xvfb when there is no display.
# Ctrl+C, or closing the app from its tray menu, stops both (Ctrl+C with status 0). The
# devserver's output stays in build/devserver.log.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ $(id -u) -eq 0 ]]; then
  echo "Belmiq does not run as root: run scripts/deps.sh as root once, then this as a normal user." >&2
  exit 1
fi
export BELMIQ_BUILD_DIR=${BELMIQ_BUILD_DIR:-build}
# Only what runs: the app, its library and the devserver; without the tests in the tree the
# library exports only its entry function, as a shipped one does.
BELMIQ_SANITIZE=${BELMIQ_SANITIZE:-OFF} BELMIQ_TESTS=OFF BELMIQ_TARGETS="belmiq belmiq_app belmiq-devserver" \
  bash scripts/build.sh
bin=$BELMIQ_BUILD_DIR/bin

log=$BELMIQ_BUILD_DIR/devserver.log
server_pid=
app_pid=
stop() {
  if [[ -n "$server_pid" ]]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
}
# Ctrl+C reaches this script alone (the app runs in a session of its own, below): the app is
# ended first and its X server after it, so it never sees the display vanish under it, and the
# run counts as a normal end.
quit_app() {
  if [[ -n "$app_pid" ]]; then
    local app
    app=$(pgrep -s "$app_pid" -x belmiq || true)
    kill -TERM ${app:-$app_pid} 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  exit 0
}
trap stop EXIT
trap quit_app INT TERM

# Port 0 lets the devserver take any free port; it prints the address it got.
"$bin/belmiq-devserver" --port "${BELMIQ_DEVSERVER_PORT:-0}" --demo-community --media >"$log" 2>&1 &
server_pid=$!
url=
for _ in $(seq 100); do
  url=$(grep -o 'listening on http://[^ ]*' "$log" | cut -d' ' -f3 || true)
  [[ -n "$url" ]] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$url" ]]; then
  echo "the devserver did not start; its output (in $log):" >&2
  cat "$log" >&2
  exit 1
fi
echo "devserver at $url (log: $log)"

# The process environment wins over assets/.env: the devserver names a stand-in of its own for
# every outside service the app reads from there (core server, sign-on, link previews, analytics,
# the tabletop's reference), so the app talks to this devserver alone.
settings=$(sed -n 's/^setting //p' "$log")
while IFS= read -r setting; do
  [[ $setting =~ ^[A-Z][A-Z0-9_]*=http://127\.0\.0\.1:[0-9]+(/[^[:space:]]*)?$ ]] || {
    echo "unexpected setting from the devserver: $setting" >&2
    exit 1
  }
  export "${setting?}"
done <<<"$settings"
export GOOGLE_DESKTOP_CLIENT_ID=${GOOGLE_DESKTOP_CLIENT_ID:-belmiq-desktop}
export GOOGLE_DESKTOP_CLIENT_SECRET=${GOOGLE_DESKTOP_CLIENT_SECRET:-devserver-desktop-secret}
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  setsid xvfb-run -a "$bin/belmiq" "$@" &
else
  setsid "$bin/belmiq" "$@" &
fi
app_pid=$!
status=0
wait "$app_pid" || status=$?
exit "$status"
