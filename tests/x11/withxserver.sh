#!/usr/bin/env bash
# Runs a command on a private Xvfb display of the given size, under openbox or with no
# window manager at all, with Qt on that display: the tests of what the mouse does on a
# real X server.
#
#   withxserver.sh WxH openbox|none COMMAND [ARGS...]
#
# Exits 77 (skipped) when COMMAND, a GoogleTest program, cannot start on Qt's xcb platform.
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
    # Openbox runs its startup command once it manages the screen: no window maps before.
    dir=$(mktemp -d /tmp/withxserver.XXXXXX) || exit 2
    openbox --startup "touch $dir/ready" >/dev/null 2>&1 &
    pids=($! "${pids[@]}")
    for _ in $(seq 200); do
      [ -e "$dir/ready" ] && break
      sleep 0.1
    done
    ready=no; [ -e "$dir/ready" ] && ready=yes
    rm -rf "$dir"
    [ "$ready" = yes ] || { echo "withxserver.sh: openbox did not take the screen in 20 s" >&2; exit 2; } ;;
  none) ;;
  *) echo "withxserver.sh: unknown window manager: $wm" >&2; exit 2 ;;
esac

# A machine whose Qt cannot reach an X server (no xcb platform plugin or its libraries)
# skips these tests. The program lists its tests only once its QApplication is up.
if ! QT_QPA_PLATFORM=xcb "$1" --gtest_list_tests 2>/dev/null | grep -q '^[A-Za-z].*\.$'; then
  echo "withxserver.sh: Qt's xcb platform does not start here; skipped" >&2
  exit 77
fi

QT_QPA_PLATFORM=xcb QUARVIS_TEST_WM="$wm" "$@"
