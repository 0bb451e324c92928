#!/usr/bin/env bash
# Start of the real workbench process on a project file, seen from outside: the seconds from
# exec to the main window being mapped, and to the chart's header being on the screen.
#   bench/app/measure_start.sh BUILD_DIR FILE.xmlprj [RUNS]
# Runs under its own Xvfb (xvfb-run); needs xdotool and ImageMagick's import.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  [ $# -ge 2 ] || { echo "usage: $0 BUILD_DIR FILE.xmlprj [RUNS]" >&2; exit 2; }
  for tool in xvfb-run xdotool import; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is not installed" >&2; exit 2; }
  done
  exe=$(realpath "$1/bin/kwGanttTesting")
  file=$(realpath "$2")
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inside "$exe" "$file" "${3:-5}"
fi

exe=$2
file=$3
runs=$4
# The file type registration of every start goes to a folder of this run.
export XDG_DATA_HOME
XDG_DATA_HOME=$(mktemp -d)
trap 'rm -rf "$XDG_DATA_HOME"' EXIT

now() { date +%s%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'; }

# The timeline header's colour (red 236, green 233, blue 216), looked for in one column of
# the window.
header_shown() {
  local pixels
  pixels=$(import -window "$1" -crop 1x400+300+0 txt:- 2>/dev/null) || return 1
  [[ $pixels == *'srgb(236,233,216)'* ]]
}

for ((run = 1; run <= runs; ++run)); do
  start=$(now)
  "$exe" "$file" >/dev/null 2>&1 &
  pid=$!
  wid=""
  # The main window is the one mapped window of that title.
  until wid=$(xdotool search --onlyvisible --name "kwGantt component demo" 2>/dev/null | tail -n1) && [ -n "$wid" ]; do
    kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window showed" >&2; exit 1; }
    sleep 0.002
  done
  mapped=$(now)
  until header_shown "$wid"; do
    sleep 0.002
  done
  painted=$(now)
  title=$(xdotool getwindowname "$wid")
  echo "run $run: mapped $(seconds "$start" "$mapped") s, chart painted $(seconds "$start" "$painted") s ($title)"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
done
