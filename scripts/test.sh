#!/usr/bin/env bash
# Builds everything and runs the whole test suite; ends with CTest's summary.
. "$(dirname "$0")/build.sh"
cmake --build "$top/build" -j "$jobs"
cd "$top/build"
ctest --output-on-failure -j "$jobs"
