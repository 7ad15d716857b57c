#!/usr/bin/env bash
# The run scripts prepare every folder their teacher programs' settings name, and every folder
# the program takes by default below its share: a capture that cannot be saved into
# wideSlateCap is never distributed (the teacher only gets a box saying so). Each script writes its settings alone
# (RUN_PREPARE_ONLY=1, no build, no Wine) into a build folder of its own; each
# DODAZOZUV.INI written is then read as the program reads it.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# value FILE SECTION KEY: the key's value (sections and keys in any case), empty when absent.
value() {
  tr -d '\r' <"$1" | awk -v section="$2" -v key="$3" '
    /^\[/ { inside = tolower($0) == "[" tolower(section) "]"; next }
    inside { i = index($0, "="); if (i && tolower(substr($0, 1, i - 1)) == tolower(key)) { print substr($0, i + 1); exit } }'
}

# unix_path SHARE VALUE: the Unix folder a setting names (relative to the share when it starts
# with one "\"; up to its lesson placeholder "{<}"), or nothing when it is off drive Z:.
unix_path() {
  local share="$1" v="${2%%\{<\}*}"
  case "$v" in
    '\\'*) return 0 ;;
    '\'*) v="$share$v" ;;
  esac
  case "$v" in
    [Zz]:*) v="${v:2}"; printf '%s' "${v//\\//}" ;;
  esac
}

zpath_of() { local p="$1"; printf 'Z:%s' "${p//\//\\}"; }

failures=0
check() {   # $1 = what, $2 = Unix folder
  if [ -z "$2" ] || [ ! -d "$2" ]; then
    echo "FAIL: $1: folder ${2:-(not on drive Z:)} missing"
    failures=$((failures + 1))
  fi
}

for script in "run" "run board" "lesson"; do
  build="$work/${script// /-}"
  # shellcheck disable=SC2086  # the script's name and its argument
  if ! BUILD_DIR="$build" RUN_PREPARE_ONLY=1 DISPLAY= "$root"/scripts/$script >"$build.out" 2>&1; then
    echo "FAIL: scripts/$script with RUN_PREPARE_ONLY=1:"; cat "$build.out"; failures=$((failures + 1)); continue
  fi
  found=0
  while IFS= read -r -d '' ini; do
    found=$((found + 1))
    program=$(dirname "$ini")
    what="scripts/$script: ${ini#"$build"/}"
    # The share: [system] corvelle, else the folder above the program.
    share=$(value "$ini" system corvelle)
    [ -n "$share" ] || share=$(zpath_of "$(dirname "$program")")
    share_unix=$(unix_path "" "$share")
    check "$what [system] corvelle" "$share_unix"
    # Share folders with the program's defaults.
    while IFS='|' read -r section key fallback; do
      v=$(value "$ini" "$section" "$key")
      [ -n "$v" ] || v="$fallback"
      [ -n "$v" ] || continue
      check "$what [$section] $key=$v" "$(unix_path "$share" "$v")"
    done <<'KEYS'
Config|SelectImagePath|\wideSlateCap
Config|WorkSheetPath|\homeworkDataRoot
Config|UserPath|\image
Config|SubjectScreenPath|\image\pb_img\{<}\
Config|TextMkPath|
Config|fileout|
system|temppath|
system|boardPath|
KEYS
    # A viewer program is put beside the program when the run starts: its folder must be there.
    v=$(value "$ini" Config viewer)
    [ -z "$v" ] || check "$what [Config] viewer=$v" "$(dirname "$(unix_path "$share" "$v")")"
  done < <(find "$build" -name DODAZOZUV.INI -print0)
  expected=1
  [ "$script" = run ] || expected=2
  if [ "$found" != "$expected" ]; then
    echo "FAIL: scripts/$script wrote $found settings files, not $expected"
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] && echo "every folder the run settings name is there"
exit $((failures > 0))
