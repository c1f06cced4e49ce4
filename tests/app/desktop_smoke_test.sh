#!/bin/sh
# Starts the desktop program under a virtual X server from a fresh folder, waits for its main window by
# its exact title, closes it with File > Exit's shortcut, answers the question with Yes and expects a
# clean exit that saved the catalog state.
#   desktop_smoke_test.sh PROGRAM FORMAT_FILE SETTINGS_FILE_NAME TITLE
set -eu
program=$1
format_file=$2
settings_name=$3
title=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$format_file" "$work/"

export QT_QPA_PLATFORM=xcb HOME="$work"
xvfb-run -a -s "-screen 0 1280x1024x24" sh -eu -c '
  work=$1 title=$2
  "$work/$(basename "$3")" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1)
  echo "main window: $(xdotool getwindowname "$window")"
  timeout 10 xdotool windowfocus --sync "$window"
  xdotool key --clearmodifiers ctrl+q
  question=$(timeout 20 xdotool search --sync --onlyvisible --name "^Warning\$" | head -n 1)
  timeout 10 xdotool windowfocus --sync "$question"
  xdotool key --clearmodifiers Return
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "the program did not end after the exit question" >&2
    kill "$pid"
    exit 1
  fi
  wait "$pid"
' sh "$work" "$title" "$program"

grep -q '^\[lstformat\]' "$work/$settings_name"
echo "closed cleanly"
