#!/usr/bin/env bash
# Configures and builds one build folder:
#   build.sh <folder> [--target <name>] [cmake options...]
# Without --target it builds everything the folder is configured for.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"; shift
target=()
if [ "${1:-}" = "--target" ]; then
  target=(--target "$2"); shift 2
fi
# The precompiled headers need the first two. ccache's own check against
# headers changed during a compile stays on: without it, an object built
# while a header was being edited was stored under the header's old text.
export CCACHE_SLOPPINESS=pch_defines,time_macros
export CCACHE_BASEDIR="$(pwd)"
# Clones at other paths share the cache (debug info keeps the first path).
export CCACHE_NOHASHDIR=true
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@"
fi
cmake --build "$dir" --parallel "$(nproc)" "${target[@]}"
