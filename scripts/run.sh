#!/usr/bin/env bash
# Builds Orbalyx3 and starts it.
. "$(dirname "$0")/build.sh"
cmake --build "$top/build" --target Orbalyx3 -j "$jobs"
exec "$top/build/Orbalyx3" "$@"
