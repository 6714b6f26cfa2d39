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

# The server picks a free display itself and writes its number once it accepts clients:
# two of these scripts started at once never share a display.
fifo=$(mktemp -u /tmp/withxserver.XXXXXX)
mkfifo "$fifo" || exit 2
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
pids=($!)
disp=""
read -r -t 20 disp <"$fifo"
rm -f "$fifo"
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
