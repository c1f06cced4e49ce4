#!/bin/sh
# Starts the desktop program where no display can be opened (none named, one nobody serves, one that is
# no display name) and expects one line saying so and exit status 1, not the toolkit's abort.
#   no_display_test.sh PROGRAM
set -u
program=$1
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for display in "" ":987" "no-such-display"; do
  if [ -n "$display" ]; then
    named="\"$display\""
  else
    named="(DISPLAY is not set)"
  fi
  expected="varno: cannot open the display $named; varno-convert converts without one"
  env -u WAYLAND_DISPLAY HOME="$work" QT_QPA_PLATFORM=xcb DISPLAY="$display" "$program" >"$work/out" 2>"$work/err"
  code=$?
  if [ "$code" -ne 1 ] || [ "$(cat "$work/err")" != "$expected" ] || [ -s "$work/out" ]; then
    echo "DISPLAY=\"$display\": exit $code, said: $(cat "$work/err" "$work/out")" >&2
    echo "  expected exit 1 and: $expected" >&2
    status=1
  fi
done
exit $status
