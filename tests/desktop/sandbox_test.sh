#!/usr/bin/env bash
# The sandbox as a newcomer meets it: scripts/sandbox (what `scripts/run
# --sandbox` runs once built) comes up with three printers and two scanners
# in a window that says it is the sandbox; closing that window leaves no
# process and no file of the sandbox behind, and the machine's own CUPS and
# SANE configuration untouched. Runs under xvfb-run and dbus-run-session.
#
#   sandbox_test.sh SOURCE_DIR ORVANE_BINARY CLOSE_WINDOW_BINARY
set -euo pipefail
readonly source_dir=$1 binary=$2 close_window=$3

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the sandbox's namespaces need root" >&2
  exit 77
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d /tmp/orvane-sandbox-test.XXXXXX)
chmod 755 "$work"
# The launcher keeps its temporary folder here, so the test knows its files
# and its processes (every daemon names the folder on its command line).
sandbox_tmp=$work/tmp
mkdir -m 755 "$sandbox_tmp" "$work/runtime"
chmod 700 "$work/runtime"
touch "$work/started"
launcher=""
finish() {
  if [ -n "$launcher" ]; then
    kill "$launcher" 2>/dev/null || true
    wait "$launcher" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap finish EXIT

# Processes of the sandbox: in its process namespace, or naming its folder on
# their command line (avahi-daemon rewrites its own, so the namespace counts).
sandbox_namespace=""
sandbox_processes() {
  local dir pid cmdline
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [ "$pid" != "$$" ] || continue
    cmdline=$({ tr '\0' ' ' <"$dir/cmdline"; } 2>/dev/null) || continue
    if [[ $cmdline == *"$sandbox_tmp/"* ]] ||
      { [ -n "$sandbox_namespace" ] &&
        [ "$(readlink "$dir/ns/pid" 2>/dev/null)" = "$sandbox_namespace" ]; }; then
      echo "$pid $cmdline"
    fi
  done
}

resources() {
  dbus-send --session --print-reply=literal --reply-timeout=5000 --dest=org.orvane.PrintScan \
    /org/orvane/PrintScan org.orvane.PrintScan.Resources 2>/dev/null
}

count() { jq "[.[0].children[] | select(.kind == \"orvane.$1\")] | length"; }

call() {
  dbus-send --session --print-reply=literal --reply-timeout=5000 --dest=org.orvane.PrintScan \
    /org/orvane/PrintScan "org.orvane.PrintScan.$1" "${@:2}"
}

# Running and not a zombie waiting to be reaped.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

# Starts the sandbox and waits until the dashboard lists its devices.
start_sandbox() {
  ORVANE_BINARY=$binary TMPDIR=$sandbox_tmp XDG_RUNTIME_DIR=$work/runtime \
    "$source_dir/scripts/sandbox" >"$work/launcher.log" 2>&1 &
  launcher=$!
  local printers=0 scanners=0 scanner_ids="" json
  for _ in $(seq 1 120); do
    if json=$(resources) && [ -n "$json" ]; then
      printers=$(count printer <<<"$json")
      scanners=$(count scanner <<<"$json")
      scanner_ids=$(jq -r '[.[0].children[] | select(.kind == "orvane.scanner")
        | .actions[0].payload] | join(" ")' <<<"$json")
      [ "$printers" -ne 3 ] || [ "$scanners" -ne 2 ] || break
    fi
    kill -0 "$launcher" 2>/dev/null || fail "the sandbox ended early: $(cat "$work/launcher.log")"
    sleep 0.5
  done
  [ "$printers" -eq 3 ] || fail "$printers printers instead of 3"
  [ "$scanners" -eq 2 ] || fail "$scanners scanners instead of 2"
  # SANE's test scanner and the document scanner, not its hidden twin pnm:1.
  [[ $scanner_ids == *'test:0'* && $scanner_ids == *'pnm:0'* ]] || fail "scanners: $scanner_ids"
  echo "up: $printers printers, $scanners scanners ($scanner_ids)"

  # While it runs the daemons are there to be found, so finding none later
  # means they were stopped. The launcher's child is `unshare`, whose child
  # is the namespace's first process.
  local unshare_pid
  # The list ends without a newline, so read reports end of file.
  read -r unshare_pid _ <"/proc/$launcher/task/$launcher/children" || [ -n "$unshare_pid" ]
  sandbox_namespace=$(readlink "/proc/$unshare_pid/ns/pid_for_children")
  [ "$sandbox_namespace" != "$(readlink /proc/self/ns/pid)" ] || fail "no process namespace"
  local running daemon
  running=$(sandbox_processes)
  for daemon in cupsd ippeveprinter avahi-daemon dbus-daemon orvane; do
    grep -q "$daemon" <<<"$running" || fail "no $daemon found while running: $running"
  done
  [ -n "$(ls -A "$sandbox_tmp")" ] || fail "no sandbox folder while running"
}

# Waits for the launcher to end with `expected` and checks what it left.
check_gone() {
  local expected=$1 status=0
  for _ in $(seq 1 300); do
    running "$launcher" || break
    sleep 0.1
  done
  running "$launcher" && fail "the sandbox still runs 30 s later"
  wait "$launcher" || status=$?
  launcher=""
  [ "$status" -eq "$expected" ] ||
    fail "the launcher ended with $status, not $expected: $(cat "$work/launcher.log")"
  local left
  left=$(sandbox_processes)
  [ -z "$left" ] || fail "processes left behind: $left"
  [ -z "$(ls -A "$sandbox_tmp")" ] || fail "files left behind: $(ls -A "$sandbox_tmp")"
}

start_sandbox
"$close_window" "Sandbox — Orvane" 30 || fail "no window titled as the sandbox"
check_gone 0
echo "window closed: no process and no file left"

# The document scanner reads the page the launcher rendered. A scanned page
# makes closing ask first; ended by a signal (the terminal's Ctrl+C, a
# logout) the sandbox cleans up all the same.
start_sandbox
[ "$(call Operate byte:2 string:orvane.operation 'string:"scan-device\u0000pnm:0"' |
  head -1 | tr -d ' ')" = handled ] || fail "no scan view for the document scanner"
call InvokeControl string:orvane.scan.start >/dev/null
tree=""
for _ in $(seq 1 120); do
  tree=$(call Tree)
  [[ $tree != *'"Page 1 of 1"'* ]] || break
  sleep 0.5
done
[[ $tree == *'"Page 1 of 1"'* ]] || fail "the document scanner delivered no page"
echo "scanned a page"
kill -TERM "$launcher"
check_gone 130
echo "stopped by SIGTERM: no process and no file left"

changed=$(find /etc/cups /etc/sane.d -newer "$work/started" 2>/dev/null || true)
[ -z "$changed" ] || fail "the machine's configuration changed: $changed"
