#!/usr/bin/env bash
# Starts the window program on a virtual X screen, with or without a window
# manager, and checks that the window's outer frame starts at
# ((screen width - 756) / 2, (screen height - 447) / 2).
#
#   window_placement.sh PROGRAM none|openbox
#
# The frame is measured from outside: the client's place on the screen less
# the frame extents the window manager announces (none without one).
set -euo pipefail
program=$1 manager=$2

if [ -z "${INSIDE_XVFB:-}" ]; then
  status=0
  # An even and an odd screen: the halves are whole pixels, rounded down.
  for screen in 1280x800 1023x767; do
    # A window that never appears (exit code 3) says nothing about placement:
    # on a loaded machine the screen or the manager may fail to come up, so
    # that case gets one more try. A wrong position fails at once.
    for attempt in 1 2; do
      result=0
      INSIDE_XVFB=$screen xvfb-run -a -s "-screen 0 ${screen}x24" "$0" "$program" "$manager" ||
        result=$?
      [ "$result" -eq 3 ] || break
      echo "screen $screen, $manager: no window on attempt $attempt" >&2
    done
    [ "$result" -eq 0 ] || status=1
  done
  exit $status
fi

width=${INSIDE_XVFB%x*} height=${INSIDE_XVFB#*x}
pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
if [ "$manager" = openbox ]; then
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  # Let it own the screen before the window is mapped. The waits are long
  # because a loaded machine may take many seconds to start either program.
  for _ in $(seq 600); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
  done
fi
QT_QPA_PLATFORM=xcb "$program" 2>/dev/null &
pids+=($!)

# The frame is in place once the window is viewable and, under a manager,
# its frame extents are announced.
frame=""
for _ in $(seq 900); do
  sleep 0.1
  # A manager puts the window inside its frame: search the whole tree. More
  # than one window may carry the title (an unmapped one among them): take
  # the one that is viewable.
  for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Vantrel"/ { print $1 }'); do
    info=$(xwininfo -id "$id" 2>/dev/null) || continue
    grep -q "IsViewable" <<<"$info" || continue
    extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null) || continue
    if [ "$manager" = openbox ]; then
      grep -q "=" <<<"$extents" || continue
      read -r left _ top _ < <(sed 's/.*= *//; s/,/ /g' <<<"$extents")
    else
      left=0 top=0
    fi
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    frame="$((x - left)) $((y - top))"
    break
  done
  [ -z "$frame" ] || break
done

expected="$(((width - 756) / 2)) $(((height - 447) / 2))"
if [ -z "$frame" ]; then
  echo "screen ${width}x${height}, $manager: never shown; manager: $(xprop -root \
    _NET_SUPPORTING_WM_CHECK 2>&1); windows: $(xwininfo -root -tree 2>&1 | grep -c Vantrel)" >&2
  exit 3
fi
if [ "$frame" != "$expected" ]; then
  echo "screen ${width}x${height}, $manager: frame at $frame, expected $expected" >&2
  exit 1
fi
echo "screen ${width}x${height}, $manager: frame at $frame"
