# Sourced by the launch benchmarks: sets up, private to the calling script, what a desktop
# session gives the app, and takes it down when that script exits: an Xvfb display, a session bus
# with an unlocked keyring on it (where the app keeps its session), a home folder, and a
# devserver on 127.0.0.1 with 50 more servers, as scripts/run.sh starts it, whose settings it
# exports. Then a signed-in session is stored, with the first seeded server as the view the user
# left. Needs $tools (the folder of belmiq-devserver and belmiq_first_frame); leaves the
# devserver's address in $url and a scratch folder in $work.

work=$(mktemp -d)
pids=()
stop_private_desktop() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_private_desktop EXIT

export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset LOCALAPPDATA TEMP WAYLAND_DISPLAY

# The X server picks a free display number itself and writes it once it takes clients.
Xvfb -displayfd 3 -screen 0 1400x800x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
  [[ -s $work/display ]] && break
  sleep 0.1
done
export DISPLAY=:$(tr -d '\n' <"$work/display")

dbus-daemon --session --nofork --address="unix:path=$XDG_RUNTIME_DIR/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
for _ in $(seq 100); do
  [[ -S $XDG_RUNTIME_DIR/bus ]] && break
  sleep 0.1
done
# An unlocked keyring with a default collection, as a desktop session has one (an empty password
# makes none); it lives in the scratch folder and goes with it.
gnome-keyring-daemon --foreground --unlock --components=secrets <<<bench >"$work/keyring.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  sleep 0.1
done

devserver_log=$work/devserver.log
"$tools/belmiq-devserver" --port 0 --demo-community --media --seed-servers 50 >"$devserver_log" 2>&1 &
pids+=($!)
url=
for _ in $(seq 100); do
  url=$(grep -o 'listening on http://[^ ]*' "$devserver_log" | cut -d' ' -f3 || true)
  [[ -n $url ]] && break
  sleep 0.1
done
[[ -n $url ]] || { echo "the devserver did not start:" >&2; cat "$devserver_log" >&2; exit 1; }
while IFS= read -r setting; do
  [[ $setting =~ ^[A-Z][A-Z0-9_]*=http://127\.0\.0\.1:[0-9]+(/[^[:space:]]*)?$ ]] || {
    echo "unexpected setting from the devserver: $setting" >&2
    exit 1
  }
  export "${setting?}"
done < <(sed -n 's/^setting //p' "$devserver_log")
export GOOGLE_DESKTOP_CLIENT_ID=belmiq-desktop GOOGLE_DESKTOP_CLIENT_SECRET=devserver-desktop-secret

"$tools/belmiq_first_frame" save-session "$url" seed-1
