#!/usr/bin/env bash
# The real window, queried for each demo number, must end with the texts the
# Linux vantrel-track prints for it, byte for byte: the same JSON line, both
# asking the test peer's demo courier service. The window program must close
# by itself with exit 0. The window of the first number is saved as a picture.
#
#   window_matches_track.sh LINUX_TRACK PEER_DIR PICTURE WINDOW_QUERY [ARGUMENT...]
#
# WINDOW_QUERY [ARGUMENT...] starts vantrel-window-query (through Wine, or
# with --ca-file on Linux); the hosts, --screenshot and the number follow.
set -euo pipefail
linux_track=$1 peer_dir=$2 picture=$3
shift 3
window_query=("$@")

detection=$(sed -n 1p "$peer_dir/demo")
trace=$(sed -n 2p "$peer_dir/demo")
hosts=(--detection-host "$detection" --trace-host "$trace")

source "$(dirname "$0")/cross_check.sh"
mkdir -p "$(dirname "$picture")"
rm -f "$picture"
failed=0
for number in "${demo_numbers[@]}"; do
  shot=()
  if [ "$number" = "${demo_numbers[0]}" ]; then shot=(--screenshot "$picture"); fi
  track_json=$("$linux_track" "${hosts[@]}" --ca-file "$peer_dir/ca.pem" --json "$number" |
    od -An -tx1) || true
  # A run killed from outside the program (under Wine, a process another
  # one ends gets SIGKILL) is said and tried once more; a fault of ours
  # fails again.
  for attempt in 1 2; do
    window_code=0
    window_json=$(timeout 120 "${window_query[@]}" "${hosts[@]}" "${shot[@]}" "$number" |
      od -An -tx1) || window_code=$?
    [ "$window_code" -gt 128 ] && [ "$attempt" = 1 ] || break
    echo "$number: the window program was killed ($window_code); trying once more"
  done
  if [ "$window_code" != 0 ]; then
    echo "$number: the window program ended with $window_code"
    failed=1
  elif ! same_output "$number" "$track_json" "$window_json"; then
    failed=1
  else
    echo "$number: same JSON"
  fi
done

if [ ! -s "$picture" ]; then
  echo "no picture of ${demo_numbers[0]} in $picture"
  failed=1
fi
exit $failed
