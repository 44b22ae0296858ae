#!/usr/bin/env bash
# Times CI as a fresh two-core machine would run it: a clean clone of a
# commit, an empty compiler cache, `.ci/run` pinned to two cores.
#   scripts/ci-time.sh [commit] [cores]       (defaults: HEAD, 0,1)
# Prints the time of each phase (sanitizer build, its tests, normal build,
# its tests) and the whole; the full log and ctest's per-test times stay in
# the scratch folder it names.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$here" rev-parse "${1:-HEAD}")"
cores="${2:-0,1}"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/lumora-ci-time.XXXXXX")"
git clone --quiet --no-local "$here" "$scratch/clone"
git -C "$scratch/clone" checkout --quiet "$commit"
mkdir "$scratch/ccache"
log="$scratch/ci.log"
echo "clone of ${commit:0:12} in $scratch, cores $cores, empty cache"

# Each line of the run's output, stamped with the seconds since it started.
start=$(date +%s)
set +e
(cd "$scratch/clone" && CCACHE_DIR="$scratch/ccache" taskset -c "$cores" bash .ci/run 2>&1) |
  while IFS= read -r line; do printf -v now '%(%s)T' -1; printf '%d %s\n' "$(( now - start ))" "$line"; done >"$log"
status=${PIPESTATUS[0]}
set -e
total=$(( $(date +%s) - start ))

# Phases from the stamped log: each build ends where ctest starts, each test
# run where ctest prints its summary.
stamp() { grep -m"$2" -- "$1" "$log" | tail -1 | cut -d' ' -f1; }
asan_tests=$(stamp 'Test project' 1); asan_done=$(stamp 'Total Test time' 1)
test_tests=$(stamp 'Test project' 2); test_done=$(stamp 'Total Test time' 2)
minutes() { awk -v s="$1" 'BEGIN { printf "%d min %02d s", s / 60, s % 60 }'; }
echo "sanitizer build  $(minutes "${asan_tests:-0}")"
echo "sanitizer tests  $(minutes $(( ${asan_done:-0} - ${asan_tests:-0} )))"
echo "normal build     $(minutes $(( ${test_tests:-0} - ${asan_done:-0} )))"
echo "normal tests     $(minutes $(( ${test_done:-0} - ${test_tests:-0} )))"
echo "whole            $(minutes "$total")  (exit status $status)"
echo "log: $log"
exit "$status"
