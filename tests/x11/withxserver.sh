#!/usr/bin/env bash
# Runs a command on a private Xvfb display of the given size, under openbox or with no
# window manager at all, with Qt on that display: the tests of what the mouse does on a
# real X server.
#
#   withxserver.sh WxH openbox|none COMMAND [ARGS...]
#
# The display and the window manager are ended by their process ids.
set -u
[ $# -ge 3 ] || { echo "usage: withxserver.sh WxH openbox|none COMMAND [ARGS...]" >&2; exit 2; }
size=$1; wm=$2; shift 2

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

# A free display: no socket, no lock file, and a server that comes up there.
disp=""
for n in $(seq 150 250); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
  xpid=$!
  for _ in $(seq 50); do
    DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1 && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  if DISPLAY=":$n" xdotool getdisplaygeometry >/dev/null 2>&1; then
    disp=$n; pids=("$xpid"); break
  fi
  kill "$xpid" 2>/dev/null; wait "$xpid" 2>/dev/null
done
[ -n "$disp" ] || { echo "withxserver.sh: no display could be started" >&2; exit 2; }
export DISPLAY=":$disp"

case "$wm" in
  openbox)
    openbox >/dev/null 2>&1 &
    pids=($! "${pids[@]}")
    # Time to take the screen's window-manager selection before the first window maps.
    sleep 1 ;;
  none) ;;
  *) echo "withxserver.sh: unknown window manager: $wm" >&2; exit 2 ;;
esac

QT_QPA_PLATFORM=xcb QUARVIS_TEST_WM="$wm" "$@"
