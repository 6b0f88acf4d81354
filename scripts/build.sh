# Sourced by run.sh and test.sh: installs what is missing, then configures and
# builds into build/ (ccache keeps rebuilds quick).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/setup.sh"
jobs=$(nproc)
# Lets a fresh clone reuse the compiler cache of an earlier one.
export CCACHE_BASEDIR="$top"
# ccache keys a compile on the dependencies the compiler lists as it goes,
# instead of running the preprocessor once more beforehand: with an empty
# cache that second pass over the Qt headers is a tenth of the build.
export CCACHE_DEPEND=true
# Both commands build the one tree the same way, so whichever runs second
# reuses what the first built. Line tables are all a backtrace needs and
# compile much faster than full debug information; ORBALYX_LINE_TABLES=OFF
# asks for the full information a debugger wants (and rebuilds the tree).
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBALYX_LINE_TABLES="${ORBALYX_LINE_TABLES:-ON}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
