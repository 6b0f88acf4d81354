#!/usr/bin/env bash
# Replays a recording (by default the sample recording) into a 1600 x 1000
# main window with every view of the factory open and tiled, under Xvfb, in
# the light and the dark theme and in English and Chinese, and saves the
# window and each view as PNG files, tiled and maximized alone, plus a capture
# of the whole screen (and the same in 1280 x 800 and 1024 x 768 windows, in
# OUTDIR/1280x800 and OUTDIR/1024x768); then
# the message view, its pages, the NTRIP and AGNSS views alone (the NTRIP
# view also as a provider and a consumer of corrections), and the 1PPS,
# IF chart and roll-over views, the analysis view with three result figures,
# the UBF maker after a run, and the RINEX converter dialog after a run.
# Usage: scripts/view-screenshots.sh [OUTDIR] [RECORDING.nmea]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/scratch-home.sh"
out=$(realpath -m "${1:-$top/build/screenshots}")
sample=$(realpath "${2:-$top/samples/simulated-1hz-3min.log}")
cmake --build "$top/build" --target tst_viewscreenshots tst_messageview tst_ntripview \
  tst_ntrippipe tst_agnssview tst_messagepages_nav tst_ppstestview tst_ifchartview tst_wnrollover \
  tst_gnaview tst_makeubfdlg tst_k2rnxscreenshot >/dev/null
mkdir -p "$out"
cmake --build "$top/build" --target tst_messagepages_navsat tst_messagepages_nav2 \
  tst_messagepages_monaid tst_messagepages_rxm tst_messagepages_msg >/dev/null
for theme in light dark; do
  for lang in en zh; do
    scratch=$(scratch_home)
    (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
       ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" ORBALYX_SAMPLE="$sample" \
       ORBALYX_SCREEN_GRAB=1 \
       xvfb-run -a -s "-screen 0 1680x1050x24" "$top/build/tests/tst_viewscreenshots" >/dev/null)
    # The same in the two smaller windows, each in a folder of its own.
    for size in 1280x800 1024x768; do
      mkdir -p "$out/$size"
      (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
         ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out/$size" ORBALYX_SAMPLE="$sample" \
         ORBALYX_WINDOW_SIZE=$size \
         xvfb-run -a -s "-screen 0 1680x1050x24" "$top/build/tests/tst_viewscreenshots" >/dev/null)
    done
    # The message view alone, maximized, with its states and menu.
    (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
       ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" ORBALYX_SAMPLE="$sample" \
       ORBALYX_SCREEN_GRAB=1 \
       xvfb-run -a -s "-screen 0 1600x1000x24" "$top/build/tests/tst_messageview" looksFinished \
       >/dev/null)
    # Its most used NMEA, NAV and TIM pages.
    (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
       ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" ORBALYX_SAMPLE="$sample" \
       xvfb-run -a -s "-screen 0 1600x1000x24" "$top/build/tests/tst_messagepages_nav" \
       looksFinished >/dev/null)
    # The NTRIP view with a stream running from a local caster.
    (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
       ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" \
       xvfb-run -a -s "-screen 0 1600x1000x24" "$top/build/tests/tst_ntripview" \
       lookOfARunningStream >/dev/null)
    # A provider serving two consumers, and one of the consumers.
    (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
       ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" \
       xvfb-run -a -s "-screen 0 1600x1000x24" "$top/build/tests/tst_ntrippipe" \
       lookOfProviderAndConsumer >/dev/null)
    # Message pages after the recording: satellite lists, NAV2, MON, AID, RXM
    # with the antenna comparison, and MSG.
    for suite in tst_messagepages_navsat tst_messagepages_nav2 tst_messagepages_monaid \
      tst_messagepages_rxm tst_messagepages_msg; do
      (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
         ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" ORBALYX_SCREEN_GRAB=1 \
         xvfb-run -a -s "-screen 0 1600x1000x24" "$top/build/tests/$suite" looksFinished \
         >/dev/null)
    done
    # The AGNSS view after a download from a local stand-in service.
    (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
       ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" \
       xvfb-run -a -s "-screen 0 1600x1000x24" "$top/build/tests/tst_agnssview" \
       lookAfterDownload >/dev/null)
    # The signal-level views fed by the simulated receiver on a pty, and the
    # analysis view with three result figures.
    for look in "tst_ppstestview looksWithEightChannels" "tst_ifchartview looksWithIAndQ" \
      "tst_wnrollover looksAfterATest" "tst_gnaview looksWithThreeFigures"; do
      set -- $look
      (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
         ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" \
         xvfb-run -a -s "-screen 0 1680x1050x24" "$top/build/tests/$1" "$2" >/dev/null)
    done
    # The UBF maker with a list and its message line.
    (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
       ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" \
       xvfb-run -a -s "-screen 0 1600x1000x24" "$top/build/tests/tst_makeubfdlg" looksWithAList \
       >/dev/null)
    # The RINEX converter dialog after a run, its output in the tool tip.
    (cd "$out" && in_scratch_home "$scratch" env QT_QPA_PLATFORM=xcb ORBALYX_THEME=$theme \
       ORBALYX_LANGUAGE=$lang ORBALYX_SCREENSHOT_DIR="$out" \
       xvfb-run -a -s "-screen 0 1600x1000x24" "$top/build/tests/tst_k2rnxscreenshot" >/dev/null)
    rm -rf "$scratch"
  done
done
ls "$out"
