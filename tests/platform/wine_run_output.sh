#!/usr/bin/env bash
# A program's output, read through scripts/wine-run as ctest reads it, ends when the
# program ends, even while a process it left behind holds the handles it inherited.
# Usage: wine_run_output.sh WINE_RUN HANDLE_HOLDER_EXE
set -u
wine_run=$1
holder=$2
work=$(mktemp -d)
release="$work/release"
windows_release="Z:${release//\//\\}"
finish() {
  touch "$release"  # lets the holder end, whatever happened
  for _ in $(seq 1 100); do [ -e "$release.alive" ] || break; sleep 0.1; done
  rm -rf "$work"
}
trap finish EXIT

# Bounded: without the fix the pipe stays open until the holder ends, which it does only
# once released, after this.
timeout -k 5 60 bash -c '"$1" "$2" "$3" 2>&1 | cat' _ "$wine_run" "$holder" "$windows_release" > "$work/out"
status=$?
cat "$work/out"
if [ "$status" -eq 124 ]; then
  echo "FAIL: the output stayed open after the program ended (held by the process it left behind)"
  exit 1
fi
if [ "$status" -ne 0 ] || ! grep -q "holder started" "$work/out"; then
  echo "FAIL: the program did not start its holder (status $status)"
  exit 1
fi
if [ ! -e "$release.alive" ]; then
  echo "FAIL: the holder was not running any more, so nothing was shown"
  exit 1
fi
echo "PASS: output ended with the program while its holder still ran"
