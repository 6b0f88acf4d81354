# shellcheck shell=bash
# Sourced by the screenshot scripts: a run of the program or of a suite gets
# a home, settings, data, cache and runtime folder of its own, as the suites
# do under scripts/run-suite.sh, so it never reads the developer's settings
# nor appends to the status log in ~/.local/share.
#
# scratch_home: makes such a folder and prints its name (remove it after).
# in_scratch_home DIR COMMAND...: runs COMMAND with HOME and the XDG folders
# inside DIR.
scratch_home() {
  local dir
  dir=$(mktemp -d "${TMPDIR:-/tmp}/orbalyx-shot.XXXXXX")
  mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/cache"
  mkdir -m 700 "$dir/runtime"
  echo "$dir"
}

in_scratch_home() {
  local dir=$1
  shift
  HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data" \
    XDG_CACHE_HOME="$dir/cache" XDG_RUNTIME_DIR="$dir/runtime" "$@"
}
