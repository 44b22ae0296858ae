#!/usr/bin/env bash
# Installs what is missing, builds Lumora and starts it, with an optional design path.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
export LUMORA_HOME="$here"
exec "$here/build/lumora" "$@"
