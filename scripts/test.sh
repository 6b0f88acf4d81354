#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then the suite again
# built with AddressSanitizer (leak checks on) and UndefinedBehaviorSanitizer;
# ends with CTest's summary of each and fails when either run failed.
. "$(dirname "$0")/build.sh"
# The fuzz targets first: clang with the sanitizers, the protocol core and the
# inspection views. The main build's CTest runs each of them for a fixed time.
cmake -S "$top" -B "$top/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORBALYX_FUZZ=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$top/build/fuzz" -j "$jobs"
cmake --build "$top/build" -j "$jobs"
status=0
(cd "$top/build" && ctest --output-on-failure -j "$jobs") || status=1
# The sanitizer build: GCC, no fuzz targets, no benchmarks. Both builds with
# every suite do not fit the CI's time on two cores, so there it makes and runs
# the suites that build the main window; ORBALYX_SANITIZE_SUITES=all runs the
# rest as well.
cmake -S "$top" -B "$top/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBALYX_SANITIZE=ON -DORBALYX_SANITIZE_SUITES="${ORBALYX_SANITIZE_SUITES:-window}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$top/build/asan" -j "$jobs"
(cd "$top/build/asan" && ctest --output-on-failure -j "$jobs") || status=1
exit $status
