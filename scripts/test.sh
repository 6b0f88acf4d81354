#!/usr/bin/env bash
# Builds everything and runs the whole test suite, then the suite again
# built with AddressSanitizer (leak checks on) and UndefinedBehaviorSanitizer;
# ends with CTest's summary of each and fails when either run failed, or when
# the suites left a file behind in the checkout.
started=$SECONDS
# The time each phase took, for the run's log.
phase() {
  printf '== %s: %d min %d s (%d min %d s in all)\n' "$1" $(((SECONDS - mark) / 60)) \
    $(((SECONDS - mark) % 60)) $(((SECONDS - started) / 60)) $(((SECONDS - started) % 60))
  mark=$SECONDS
}
mark=$SECONDS
. "$(dirname "$0")/build.sh"
phase "set-up and configuration"

# What the checkout holds before the run (a developer's own changes
# included), to tell afterwards what the suites added or changed.
checkout_state() {
  git -C "$top" status --porcelain --untracked-files=all --ignore-submodules 2>/dev/null |
    while IFS= read -r line; do
      path=${line:3}
      printf '%s %s\n' "$line" "$(git -C "$top" hash-object -- "$path" 2>/dev/null)"
    done
}
before=$(checkout_state)

# The fuzz targets first: clang with the sanitizers, the protocol core and the
# inspection views. The main build's CTest runs each of them for a fixed time.
cmake -S "$top" -B "$top/build/fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DORBALYX_FUZZ=ON -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
cmake --build "$top/build/fuzz" -j "$jobs"
phase "fuzz build"
cmake --build "$top/build" -j "$jobs"
phase "main build"

# The sanitizer build: GCC, no fuzz targets, no benchmarks. Both builds with
# every suite do not fit the CI's time on two cores, so there it makes and runs
# the suites that build the main window; ORBALYX_SANITIZE_SUITES=all runs the
# rest as well. It is built while the main suites run, at the lowest priority:
# the suites wait on peers, timers and real-time replay much of the time, and
# the build takes only what they leave.
cmake -S "$top" -B "$top/build/asan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DORBALYX_SANITIZE=ON -DORBALYX_SANITIZE_SUITES="${ORBALYX_SANITIZE_SUITES:-window}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
asan_log="$top/build/asan/build.log"
# In a session of its own, so that the whole build (ninja and every compiler
# it starts) can be given back its normal priority in one step.
setsid -w nice -n 19 cmake --build "$top/build/asan" -j "$jobs" >"$asan_log" 2>&1 &
asan_build=$!

# Most suites wait on peers, timers and real-time replay, not on the CPU: on
# a machine of few cores at least four run at once.
test_jobs=$((jobs < 4 ? 4 : jobs))
status=0
(cd "$top/build" && ctest --output-on-failure -j "$test_jobs") || status=1
phase "main suites (the sanitizer build beside them)"

# With the main suites done, the lowest priority no longer leaves room to
# anything of ours: on a machine busy with other work it would starve the
# rest of the build. Only root may raise a priority again; anyone else waits.
renice -n 0 -g "$asan_build" >/dev/null 2>&1 || true

asan_status=0
wait "$asan_build" || asan_status=$?
cat "$asan_log"
phase "rest of the sanitizer build"
[ "$asan_status" -eq 0 ] || exit "$asan_status"
(cd "$top/build/asan" && ctest --output-on-failure -j "$test_jobs") || status=1
phase "sanitizer suites"

# The suites work in scratch folders of their own: anything new or changed in
# the checkout is a suite writing where it must not.
after=$(checkout_state)
if [ "$after" != "$before" ]; then
  echo "The suites left files in the checkout:"
  diff <(printf '%s\n' "$before") <(printf '%s\n' "$after") | sed -n 's/^> /  /p'
  status=1
fi

# A row that needs rights the system refused (a user namespace with a network
# or mounts of its own, a scheduling class), that only root holds or that
# root cannot judge, a place it could not have (a folder outside /tmp, a
# folder others may pass, /dev/full), or a delayed link whose rig held its
# frames far longer than asked on a machine too busy for it, skips saying so
# (tests/support/skip_reasons.h, DelayedLink.h), and CTest counts its suite
# passed: the run ends by naming every such suite, so no guard is missed
# unseen.
rights_skipped() {
  awk '/^[0-9]+\/[0-9]+ Test: /{name=$3}
       /^SKIP +: .*( needs [a-z]+ rights: | needs a place: | needs a user who is not root: |[Nn]eeds root|takes root)/{print name}
       /^SKIP +: .* needs a rig that keeps its delay: /{print name}' \
    "$1/Testing/Temporary/LastTest.log" 2>/dev/null | sort -u
}
skipped=$( (rights_skipped "$top/build"; rights_skipped "$top/build/asan") | sort -u)
if [ -n "$skipped" ]; then
  echo "Suites that skipped rows for want of a place, a right or a rig that kept its delay"
  echo "(see their SKIP lines):"
  printf '  %s\n' $skipped
fi
exit $status
