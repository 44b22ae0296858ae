#!/usr/bin/env bash
# Installs what is missing, builds Lumora and runs every test.
# With --sanitize it builds and runs the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer instead (folder build-asan), as CI does.
# Test builds are unity builds. The sanitizer build leaves the benchmarks
# out; the normal build makes them and ctest runs each once as a smoke run
# (label bench_smoke), so a benchmark that crashes fails the tests.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"
# The libraries share two precompiled headers instead of making one each.
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DLUMORA_SHARED_PCH=ON)

if [ "${1:-}" = "--sanitize" ]; then
  # The libraries optimised a little, so the frame tests run in reasonable
  # time; the test code not at all, as optimising its instrumented assertions
  # took half of the build. The test code carries AddressSanitizer only: the
  # undefined-behaviour checks of its thousands of assertions doubled its
  # compile time, and the code under test keeps them. Line tables only (as
  # below): the sanitizers' reports keep file and line.
  "$here/scripts/build.sh" "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
    -DLUMORA_TEST_CXX_FLAGS="-O0 -fno-sanitize=undefined" -DLUMORA_SANITIZE=ON -DLUMORA_BENCH=OFF "${unity[@]}"
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs"
  exit 0
fi

# Line tables only (-g1): backtraces keep file and line, while objects and
# links stay a quarter of the full debug information's size. The libraries
# are built as the program is; the test code itself unoptimised, as in the
# sanitizer build: its thin code runs no slower for it. The benchmarks are
# only smoke-run here: optimised a little, without line tables (a quarter
# less of their compile time).
"$here/scripts/build.sh" "$here/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DLUMORA_TEST_CXX_FLAGS=-O0 \
  -DLUMORA_BENCH=ON -DLUMORA_BENCH_CXX_FLAGS="-O1 -g0" "${unity[@]}"
# The units a change touches, each compiled on its own as a build without
# unity batches does (seconds for a usual change).
bash "$here/scripts/check-units.sh" "$here/build-test"
ctest --test-dir "$here/build-test" --output-on-failure -j "$jobs"
