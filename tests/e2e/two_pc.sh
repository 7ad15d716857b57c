#!/usr/bin/env bash
# Runs a two-PC test: the blackboard PC in a Wine prefix of its own (its own wineserver and
# virtual display: under Wine one TavLumora runs per session and windows are seen only
# within a prefix), with PcAgent taking the driver's orders over loopback; the driver, a
# GoogleTest program, in the test prefix, with PC_AGENT_PORT set.
#
#   two_pc.sh AGENT_EXE DRIVER_EXE [DRIVER ARGUMENTS...]
#
# Everything started in the blackboard prefix ends with the run; the exit code is the
# driver's.
set -uo pipefail
agent_exe=$1
driver_exe=$2
shift 2
source "$(dirname "$0")/../../scripts/common.sh"

driver_prefix=$WINEPREFIX
driver_display=${DISPLAY:-}
board_prefix="$BUILD_DIR/wineprefix-twopc"
work=$(mktemp -d)
agent_pid=""
cleanup() {
  [ -n "$agent_pid" ] && kill "$agent_pid" 2>/dev/null
  export WINEPREFIX=$board_prefix
  stop_services
  [ -n "$agent_pid" ] && wait "$agent_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The driver needs a display too when ctest runs outside scripts/test.
if [ -z "$driver_display" ]; then
  start_display || exit 1
  driver_display=$DISPLAY
  driver_xvfb=$XVFB_PID
  trap 'cleanup; kill $driver_xvfb 2>/dev/null' EXIT
fi

export WINEPREFIX=$board_prefix
# A wineserver left by a run that was killed would keep old windows and programs.
/usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
start_display || exit 1
start_wine
echo "two_pc: blackboard prefix $board_prefix on display $DISPLAY"

port_file="$work/agent.port"
LC_ALL=$WINE_LOCALE "$WINE64" "$agent_exe" "Z:$(printf '%s' "$port_file" | tr / '\\')" >"$work/agent.log" 2>&1 &
agent_pid=$!
port=""
for _ in $(seq 1 600); do
  [ -s "$port_file" ] && port=$(tr -dc 0-9 <"$port_file") && [ -n "$port" ] && break
  kill -0 "$agent_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "two_pc: the agent did not start:" >&2
  cat "$work/agent.log" >&2
  exit 1
fi
echo "two_pc: agent on 127.0.0.1:$port"

(
  export WINEPREFIX=$driver_prefix DISPLAY=$driver_display PC_AGENT_PORT=$port
  LC_ALL=$WINE_LOCALE exec "$WINE64" "$driver_exe" "$@"
)
rc=$?
[ "$rc" = 0 ] || { echo "two_pc: agent output:"; cat "$work/agent.log"; }
exit "$rc"
