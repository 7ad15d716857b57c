# Shared settings of the project's scripts; sourced, never run.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# BUILD_DIR lets several builds live side by side; the dependency cache is shared.
BUILD_DIR="${BUILD_DIR:-$ROOT/build}"
DEPS_DIR="${DEPS_DIR:-$ROOT/build/deps}"
WINE64=/usr/lib/wine/wine64
JOBS="${JOBS:-$(nproc)}"
SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"

# Wine: a prefix of the build's own, code page 932, no Mono or Gecko installer prompts.
export WINEPREFIX="${WINEPREFIX:-$BUILD_DIR/wineprefix}"
export WINEARCH=win64
export WINEDEBUG="${WINEDEBUG:--all}"
# winemenubuilder is off: Wine starts it on every shortcut file saved, and it holds the
# file open while the program may already be deleting it.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;winemenubuilder.exe=d}"
# LC_ALL=ja_JP.UTF-8 gives Wine code page 932; set per Wine call so bash itself keeps its locale.
WINE_LOCALE=ja_JP.UTF-8

# zpath PATH: the Unix path as Wine's drive Z: names it.
zpath() { printf 'Z:%s' "$1" | tr / '\\'; }

# start_display [WxHxD]: Xvfb (default 1920x1080x24) on a free display number; sets DISPLAY
# and XVFB_PID.
start_display() {
  local n
  for n in $(seq 90 199); do
    [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
    Xvfb ":$n" -screen 0 "${1:-1920x1080x24}" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 1 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return 0; }
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.05
    done
  done
  echo "cannot start Xvfb" >&2
  return 1
}

# start_wine: a persistent wineserver for the prefix (made on first use); sets WINESERVER_PID.
start_wine() {
  mkdir -p "$WINEPREFIX"
  local settings
  settings=$(md5sum < "$ROOT/scripts/wine-settings")
  if [ ! -f "$WINEPREFIX/.classroom-ready" ]; then
    # The prefix is made in a Wine session of its own: in the session that made it, every
    # page the browser control loads waits ten seconds on something the first boot left.
    local server
    LC_ALL=$WINE_LOCALE /usr/lib/wine/wineserver -f -p >/dev/null 2>&1 &
    server=$!
    LC_ALL=$WINE_LOCALE "$WINE64" wineboot -i >/dev/null 2>&1 || true
    "$ROOT/scripts/wine-settings" >/dev/null 2>&1
    echo "$settings" > "$WINEPREFIX/.classroom-ready"
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  # Wine's own fonts (Marlett draws the caption buttons, Tahoma): this Wine reads them only
  # from the prefix's Fonts folder; without them captions show "r", "0", "1" for their buttons.
  local font
  for font in /usr/share/wine/fonts/*.ttf; do
    [ -e "$font" ] && [ -d "$WINEPREFIX/drive_c/windows/Fonts" ] || continue
    [ -e "$WINEPREFIX/drive_c/windows/Fonts/${font##*/}" ] || cp "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
  done
  LC_ALL=$WINE_LOCALE /usr/lib/wine/wineserver -f -p >/dev/null 2>&1 &
  WINESERVER_PID=$!
  # Settings are written again whenever they change.
  if [ "$(cat "$WINEPREFIX/.classroom-ready")" != "$settings" ]; then
    "$ROOT/scripts/wine-settings" >/dev/null 2>&1
    echo "$settings" > "$WINEPREFIX/.classroom-ready"
  fi
  # Start Wine's own services now, detached from our output: a service started by
  # the first test would inherit ctest's pipe and keep it open.
  LC_ALL=$WINE_LOCALE "$WINE64" wineboot >/dev/null 2>&1 </dev/null || true
}

# desktop_picture TEXT [WxH]: a picture with TEXT behind the windows of the virtual display $DISPLAY,
# so that a captured or sent screen shows something (Xvfb's own background is black).
desktop_picture() {
  local picture
  picture=$(mktemp --suffix=.png)
  convert -size "${2:-1920x1080}" \
    gradient:'#2f6f9f-#a8d0e8' -font /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf -pointsize 80 \
    -fill white -gravity center -annotate +0+0 "$1" "$picture" 2>/dev/null &&
    display -window root "$picture" >/dev/null 2>&1 </dev/null || true
  rm -f "$picture"
}

# forget_file_dialog_folders: the file dialogs of the prefix forget the folders of earlier
# runs (a dialog without a folder of its own opens in the one last used), so they open in
# the program's current folder, where the run puts the files to choose.
forget_file_dialog_folders() {
  LC_ALL=$WINE_LOCALE "$WINE64" reg delete 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\ComDlg32' /f \
    >/dev/null 2>&1 </dev/null || true
}

stop_services() {
  if [ -n "${WINESERVER_PID:-}" ]; then
    # -k ends the Wine processes of this prefix only, then the server we started.
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    kill "$WINESERVER_PID" 2>/dev/null || true
    wait "$WINESERVER_PID" 2>/dev/null || true
  fi
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
  fi
  WINESERVER_PID=""; XVFB_PID=""
  return 0
}
