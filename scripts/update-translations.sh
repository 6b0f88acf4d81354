#!/usr/bin/env bash
# Brings resources/zh.ts up to date with the sources; new strings arrive
# unfinished and must then be translated by hand.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/translation-sources.sh"
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
mapfile -t dirs < <(translation_sources "$top")
"$lupdate" -silent -locations none -no-obsolete -extensions cpp,h,ui "${dirs[@]}" \
  -ts "$top/resources/zh.ts"
