#!/usr/bin/env bash
# Runs one test suite in a scratch folder of its own, made afresh for each
# run: its working folder, settings, data folder and runtime folder are there,
# its temporary files (local sockets included) in a private folder that goes
# when it ends. Suites side by side never meet in a file, a run starts from
# nothing an earlier one left, and nothing lands in the checkout or in the
# user's own folders.
# Usage: run-suite.sh <scratch folder> <suite> [arguments]
set -euo pipefail
scratch=$1
shift
rm -rf "$scratch"
mkdir -p "$scratch/work" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
# A socket's path has to fit 107 bytes: the temporary folder stays short.
tmp=$(mktemp -d "${TMPDIR:-/tmp}/orbalyx-test.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data"
export XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" TMPDIR="$tmp"
cd "$scratch/work"
status=0
"$@" || status=$?
exit $status
