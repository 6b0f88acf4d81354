#!/usr/bin/env bash
# Runs a firmware update through the main window under Xvfb, in the light and
# the dark theme and in English and Chinese, and saves the update dialog
# failed, running and succeeded as PNG files.
# Usage: scripts/update-screenshots.sh [OUTDIR]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/scratch-home.sh"
out=$(realpath -m "${1:-$top/build/screenshots}")
cmake --build "$top/build" --target tst_firmwareupdate >/dev/null
mkdir -p "$out"
for theme in light dark; do
  for lang in en zh; do
    scratch=$(scratch_home)
    work=$(mktemp -d)
    (cd "$work" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
       ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" \
       xvfb-run -a -s "-screen 0 1600x1000x24" "$top/build/tests/tst_firmwareupdate" \
       dialogInEachState >/dev/null)
    rm -rf "$scratch" "$work"
  done
done
ls "$out"/*GnssUpdateDialog*
