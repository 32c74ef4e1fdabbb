#!/usr/bin/env bash
# vantrel-track.exe under Wine must print what the Linux vantrel-track prints,
# byte for byte, with the same exit code, for every outcome of the workflow,
# both asking the same demo courier service (the test peer's); so must a list
# of them at --jobs 4, as arguments and from standard input, in plain text
# and in JSON. Of the options it lacks, --ca-file is a usage error and --demo
# a failure.
#
#   track_matches_linux.sh LINUX_TRACK WINE_RUN WINDOWS_TRACK PEER_DIR
set -euo pipefail
linux_track=$1 wine_run=$2 windows_track=$3 peer_dir=$4

detection=$(sed -n 1p "$peer_dir/demo")
trace=$(sed -n 2p "$peer_dir/demo")
hosts=(--detection-host "$detection" --trace-host "$trace")

source "$(dirname "$0")/cross_check.sh"
failed=0
for number in "${demo_numbers[@]}"; do
  linux_code=0 windows_code=0
  linux_out=$("$linux_track" "${hosts[@]}" --ca-file "$peer_dir/ca.pem" --json "$number" | od -An -tx1) ||
    linux_code=$?
  windows_out=$("$wine_run" "$windows_track" "${hosts[@]}" --json "$number" | od -An -tx1) ||
    windows_code=$?
  if ! same_output "$number" "$linux_out" "$windows_out"; then
    failed=1
  elif [ "$linux_code" != "$windows_code" ]; then
    echo "$number: exit $linux_code on Linux, $windows_code on Windows"
    failed=1
  else
    echo "$number: same JSON, exit $linux_code"
  fi
done

# Every demo number twice, so that workers take numbers of unlike lengths.
list=("${demo_numbers[@]}" "${demo_numbers[@]}")
for format in text json; do
  flags=(--jobs 4)
  if [ "$format" = json ]; then flags+=(--json); fi
  linux_code=0 windows_code=0
  linux_out=$("$linux_track" "${hosts[@]}" --ca-file "$peer_dir/ca.pem" "${flags[@]}" "${list[@]}" |
    od -An -tx1) || linux_code=$?
  windows_out=$(printf '%s\r\n' "${list[@]}" |
    "$wine_run" "$windows_track" "${hosts[@]}" "${flags[@]}" - | od -An -tx1) ||
    windows_code=$?
  if ! same_output "list $format" "$linux_out" "$windows_out"; then
    failed=1
  elif [ "$linux_code" != 1 ] || [ "$windows_code" != 1 ]; then
    echo "list $format: exit $linux_code on Linux, $windows_code on Windows, not 1"
    failed=1
  else
    echo "list $format: same output, exit 1"
  fi
done
code=0
message=$("$wine_run" "$windows_track" --jobs 0 VT100001 VT100002 2>&1 >/dev/null) || code=$?
if [ "$code" != 2 ] || ! grep -q -- "--jobs needs a whole number" <<<"$message"; then
  echo "--jobs 0: exit $code, $message"
  failed=1
fi

# The PEM exists: exit 2 with the message is the refusal, not a file that
# cannot be read.
code=0
message=$("$wine_run" "$windows_track" "${hosts[@]}" --ca-file "$peer_dir/ca.pem" VT100001 2>&1 >/dev/null) ||
  code=$?
if [ "$code" != 2 ] || ! grep -q "not available on Windows" <<<"$message"; then
  echo "--ca-file: exit $code, $message"
  failed=1
fi
code=0
"$wine_run" "$windows_track" --demo VT100001 >/dev/null 2>&1 || code=$?
if [ "$code" != 1 ]; then
  echo "--demo: exit $code"
  failed=1
fi
exit $failed
