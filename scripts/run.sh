#!/usr/bin/env bash
# Installs what is missing, builds the program alone (the tests stay with
# scripts/test.sh, the benchmarks with the target "benchmarks") and starts it,
# with an optional design path.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" "$here/build" --target lumora -DCMAKE_BUILD_TYPE=RelWithDebInfo
export LUMORA_HOME="$here"
exec "$here/build/lumora" "$@"
