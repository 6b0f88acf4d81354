#!/usr/bin/env bash
# Builds everything and runs the whole test suite; ends with CTest's summary.
. "$(dirname "$0")/build.sh"
# The fuzz targets first: clang with the sanitizers, the protocol core and the
# inspection views. The main build's CTest runs each of them for a fixed time.
cmake -S "$top" -B "$top/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORBALYX_FUZZ=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$top/build/fuzz" -j "$jobs"
cmake --build "$top/build" -j "$jobs"
cd "$top/build"
ctest --output-on-failure -j "$jobs"
