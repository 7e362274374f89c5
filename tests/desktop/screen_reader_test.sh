#!/usr/bin/env bash
# Orvane as a screen reader meets it: the sandbox's window (scripts/sandbox)
# with Qt's accessibility bridge on, read by a real AT-SPI client
# (screen_reader_walk.py, on pyatspi) that walks the dashboard, the print
# view and the scan view, acts only through AT-SPI actions and hears a
# notice appear through AT-SPI events.
#
# The test starts its own session bus and its own accessibility bus
# (at-spi-bus-launcher, at-spi2-registryd); the machine's buses are never
# used, and it runs its own X server (Xvfb picks a free display itself, so
# tests running side by side never share one).
#
#   screen_reader_test.sh SOURCE_DIR ORVANE_BINARY
set -euo pipefail
readonly source_dir=$1 binary=$2
here=$(cd "$(dirname "$0")" && pwd)
readonly here
# pyatspi is Debian's, built for the system's interpreter, not whichever
# python3 comes first on PATH.
readonly python=/usr/bin/python3
readonly launcher_bin=/usr/libexec/at-spi-bus-launcher
readonly registry_bin=/usr/libexec/at-spi2-registryd

skip() {
  echo "SKIP: $*" >&2
  exit 77
}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ "$(id -u)" -eq 0 ] || skip "the sandbox's namespaces need root"
if [ ! -x "$launcher_bin" ] || [ ! -x "$registry_bin" ]; then
  skip "no AT-SPI bus: install at-spi2-core (scripts/bootstrap does)"
fi
"$python" -c 'import pyatspi' 2>/dev/null ||
  skip "no AT-SPI client: install python3-pyatspi (scripts/bootstrap does)"

work=$(mktemp -d /tmp/orvane-screen-reader-test.XXXXXX)
chmod 755 "$work"
mkdir -m 700 "$work/runtime"
pids=()
finish() {
  local pid
  # Newest first: the window before the buses it talks to.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[$i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap finish EXIT

# Waits up to 20 s for a part of the stack; failing, shows what each said.
wait_for() {
  local what=$1 log
  shift
  for _ in $(seq 1 200); do
    "$@" && return 0
    sleep 0.1
  done
  for log in "$work"/*.log; do
    echo "--- $(basename "$log")" >&2
    tail -n 20 "$log" >&2
  done
  fail "$what"
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
pids+=($!)
display_ready() { [ -s "$work/display" ]; }
wait_for "Xvfb did not start" display_ready
DISPLAY=:$(cat "$work/display")
export DISPLAY
unset WAYLAND_DISPLAY XAUTHORITY

# A session bus of the test's own, on a socket in its folder: a path, not
# an abstract name, so the window in the sandbox's network namespace reaches
# it too.
cat >"$work/session.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$work/session.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/session.conf" --nofork --nopidfile \
  --address="unix:path=$work/session.sock" >"$work/session.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/session.sock
# The accessibility bus gets its socket under XDG_RUNTIME_DIR (a path again).
export XDG_RUNTIME_DIR=$work/runtime
unset AT_SPI_BUS_ADDRESS

has_name() {
  dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q true
}
wait_for "the private session bus did not start" \
  dbus-send --session --dest=org.freedesktop.DBus / org.freedesktop.DBus.Peer.Ping 2>/dev/null

"$launcher_bin" --launch-immediately --a11y=1 >"$work/launcher.log" 2>&1 &
pids+=($!)
wait_for "at-spi-bus-launcher did not take org.a11y.Bus" has_name org.a11y.Bus
a11y_bus=""
a11y_address() {
  a11y_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress 2>/dev/null | tr -d ' ')
  [[ $a11y_bus == unix:* ]]
}
wait_for "the accessibility bus has no address" a11y_address
[[ $a11y_bus == *"$work/runtime/"* ]] || fail "the accessibility bus is not private: $a11y_bus"

"$registry_bin" >"$work/registry.log" 2>&1 &
pids+=($!)
registry_up() {
  dbus-send --bus="$a11y_bus" --print-reply=literal --dest=org.freedesktop.DBus \
    /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.a11y.atspi.Registry \
    2>/dev/null | grep -q true
}
wait_for "at-spi2-registryd did not register" registry_up

# The window, on the sandbox's printers and scanners, with its bridge on
# whatever the desktop settings say.
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  ORVANE_BINARY=$binary TMPDIR=$work "$source_dir/scripts/sandbox" >"$work/sandbox.log" 2>&1 &
pids+=($!)
sandbox=$!

status=0
"$python" -B "$here/screen_reader_walk.py" --sandbox-pid "$sandbox" --timeout 90 || status=$?
if [ "$status" -ne 0 ]; then
  echo "--- sandbox log" >&2
  tail -n 40 "$work/sandbox.log" >&2
  fail "the screen reader walk failed ($status)"
fi
echo "screen reader walk passed"
