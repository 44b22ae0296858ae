#!/usr/bin/env bash
# Installs what is missing, builds Lumora and runs every test.
# With --sanitize it first builds and runs the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (folder build-asan).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/deps.sh"
export QT_QPA_PLATFORM=offscreen
jobs="$(nproc)"

if [ "${1:-}" = "--sanitize" ]; then
  "$here/scripts/build.sh" "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=ON -DLUMORA_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$here/build-asan" --output-on-failure -j "$jobs"
fi

"$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
ctest --test-dir "$here/build" --output-on-failure -j "$jobs"
