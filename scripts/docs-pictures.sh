#!/usr/bin/env bash
# Makes the README's pictures in docs/ again from the project's own screenshot
# runs under Xvfb: the main window replaying the sample with the position
# views tiled (light theme, English), every view tiled in the dark theme and
# in Chinese, the Message View, a configuration page, a firmware update in
# progress, the NTRIP view streaming from a local caster, and the first page
# of a chip test report. Each picture is scaled to fit the README and kept
# under about 300 KB.
# Usage: scripts/docs-pictures.sh [BUILD DIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/scratch-home.sh"
build=$(cd "${1:-$top/build}" && pwd)
docs="$top/docs"
shots=$(mktemp -d)
trap 'rm -rf "$shots"' EXIT
sample="$top/samples/simulated-1hz-3min.log"

cmake --build "$build" --target tst_viewscreenshots tst_messageview tst_configureviewpages \
  tst_firmwareupdate tst_ntripview tst_chiptdreport >/dev/null

# One screenshot case: theme, language, screen size, suite and its arguments.
shoot() {
  local theme=$1 lang=$2 screen=$3
  shift 3
  local scratch work
  scratch=$(scratch_home)
  work=$(mktemp -d)
  (cd "$work" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
     ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$shots" ORBALYX_SAMPLE="$sample" \
     xvfb-run -a -s "-screen 0 ${screen}x24" "$build/tests/$1" "${@:2}" >/dev/null) ||
    echo "docs-pictures: $1 $theme $lang did not pass; its pictures may be missing" >&2
  rm -rf "$scratch" "$work"
}

shoot light en 1680x1050 tst_viewscreenshots
shoot dark en 1680x1050 tst_viewscreenshots
shoot light zh 1680x1050 tst_viewscreenshots
shoot light en 1600x1000 tst_messageview looksFinished
shoot light en 1600x1000 tst_configureviewpages
shoot light en 1600x1000 tst_firmwareupdate dialogInEachState
shoot light en 1600x1000 tst_ntripview lookOfARunningStream
shoot light en 1600x1000 tst_chiptdreport "pages:5 blocks"

# The first file of the run that matches, scaled to WIDTH and written as a
# palette PNG where that keeps it small.
place() {
  local pattern=$1 name=$2 width=$3 src
  src=$(find "$shots" -name "$pattern" | sort | head -n 1)
  if [ -z "$src" ]; then
    echo "docs-pictures: no picture matches $pattern" >&2
    return 1
  fi
  case $src in
  *.pdf)
    pdftoppm -r 60 -f 1 -l 1 -png "$src" "$shots/page"
    src=$(find "$shots" -name 'page*.png' | sort | head -n 1)
    ;;
  esac
  convert "$src" -resize "${width}x>" -strip "$docs/$name.tmp.png"
  if [ "$(stat -c %s "$docs/$name.tmp.png")" -gt 300000 ]; then
    convert "$docs/$name.tmp.png" -colors 256 -strip "PNG8:$docs/$name.tmp.png"
  fi
  mv "$docs/$name.tmp.png" "$docs/$name.png"
  echo "$docs/$name.png $(stat -c %s "$docs/$name.png") bytes"
}

mkdir -p "$docs"
status=0
place 'light-en-position-window.png' main-window 1200 || status=1
place 'dark-en-window.png' dark-theme 900 || status=1
place 'light-zh-window.png' chinese 900 || status=1
place 'light-en-MessageView-states.png' message-view 900 || status=1
place 'light-en-ConfigureView-*.png' configuration-view 900 || status=1
place 'light-en-GnssUpdateDialog-running.png' firmware-update 700 || status=1
place '*stream.png' ntrip-view 900 || status=1
place 'ChipTdReport-5.pdf' chip-report 700 || status=1
exit $status
