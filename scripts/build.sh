# Sourced by run.sh and test.sh: installs what is missing, then configures and
# builds into build/ (ccache keeps rebuilds quick).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$top/scripts/setup.sh"
jobs=$(nproc)
# Lets a fresh clone reuse the compiler cache of an earlier one.
export CCACHE_BASEDIR="$top"
# The test command builds with line tables only (ORBALYX_LINE_TABLES=ON set
# by test.sh); any other build gets full debug information for the debugger.
cmake -S "$top" -B "$top/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBALYX_LINE_TABLES="${ORBALYX_LINE_TABLES:-OFF}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
