#!/usr/bin/env bash
# Runs the application under Xvfb once per theme and language and saves a
# screenshot of each: screenshots.sh [build dir] [output dir].
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/scratch-home.sh"
build=$(cd "${1:-$top/build}" && pwd)
out=${2:-/tmp/orbalyx-shots}
mkdir -p "$out"
for theme in light dark; do
  for lang in zh en; do
    scratch=$(scratch_home)
    work=$(mktemp -d)
    mkdir -p "$scratch/config/Pemrix"
    printf '[General]\nTheme=%s\nLanguage=%s\n' "$theme" "$lang" \
      >"$scratch/config/Pemrix/Orbalyx3.conf"
    shot="$out/$theme-$lang.png"
    (cd "$work" && in_scratch_home "$scratch" xvfb-run -a -s "-screen 0 1600x1000x24" \
      bash -c "'$build/Orbalyx3' & app=\$!; sleep \${SHOT_DELAY:-3}; \
               import -window root '$shot'; kill \$app") || true
    rm -rf "$scratch" "$work"
    echo "$shot"
  done
done
