# shellcheck shell=bash
# Sourced by the tests: an Xvfb of their own and waiting for windows. Needs `work`.

pids=()
stop_all() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  # Some are not our children (the diary is zt's), so wait for them by looking.
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
  rm -rf "$work"
}
trap stop_all EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Xvfb picks a free display itself and tells its number through -displayfd.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 300); do
    grep -q '^[0-9][0-9]*$' "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^[0-9][0-9]*$' "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
}

# Visible windows named exactly $1, and waiting (up to a minute) until there are $2 of them.
windows_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true; }
wait_for_windows() {
  for _ in $(seq 600); do
    [ "$(windows_named "$1" | wc -l)" -ge "${2:-1}" ] && return 0
    sleep 0.1
  done
  return 1
}

# Waits (up to a minute) for process $1, a child of ours, to end and sets `code` to its exit code.
await_exit() {
  for _ in $(seq 600); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$1" 2>/dev/null && return 1
  code=0
  wait "$1" || code=$?
}
