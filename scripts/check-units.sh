#!/usr/bin/env bash
# Compiles each changed unit on its own, as a build without unity batches
# does: a name that only another unit of its batch brings into scope fails
# here instead of in the first plain build.
#   scripts/check-units.sh <built unity build folder> [base commit]
# The units are the .cpp files of src/, tests/ and bench/ that differ from the
# base (default: where HEAD left origin/main or main; on main itself, the
# last commit's parent), working tree included. Each is compiled with its
# unity batch's command, syntax only, two at a time.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "$1" && pwd)"
cd "$here"

base="${2:-}"
if [ -z "$base" ]; then
  for ref in origin/main main; do
    if git rev-parse --verify --quiet "$ref" >/dev/null; then
      base="$(git merge-base HEAD "$ref")"
      break
    fi
  done
  if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
    base="$(git rev-parse --verify --quiet HEAD~1 || true)"
  fi
fi
[ -n "$base" ] || { echo "check-units: no base commit"; exit 0; }

mapfile -t units < <(git diff --name-only --diff-filter=d "$base" -- 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp')
[ "${#units[@]}" -gt 0 ] || { echo "check-units: no changed unit since ${base:0:12}"; exit 0; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
ninja -C "$build" -t compdb >"$scratch/compdb.json"

# One shell command per unit in a unity batch: the batch's command with the
# unit in place of the batch file and no object written.
python3 - "$build" "$scratch/compdb.json" "$here" "${units[@]}" >"$scratch/commands" <<'EOF'
import json, os, re, shlex, sys
build, compdb, top, units = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
commands = {}
for entry in json.load(open(compdb)):
    source = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    commands[source] = entry
batch_of = {}
for source in commands:
    if re.search(r"/Unity/unity_\d+_cxx\.cxx$", source) and os.path.exists(source):
        for line in open(source):
            m = re.match(r'#include "(.*)"', line)
            if m:
                batch_of[os.path.normpath(m.group(1))] = source
for unit in units:
    path = os.path.join(top, unit)
    batch = batch_of.get(path)
    if not batch:
        continue  # compiled on its own already, or not in this build
    entry = commands[batch]
    args = shlex.split(entry["command"])
    out = []
    skip = False
    for a in args:
        if skip:
            skip = False
            continue
        if a in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if a in ("-MD", "-MMD"):
            continue
        if a == "-c":
            continue
        if os.path.normpath(os.path.join(entry["directory"], a)) == batch:
            continue
        out.append(a)
    if os.path.basename(out[0]) == "ccache":
        out = out[1:]
    out += ["-fsyntax-only", path]
    print("cd %s && %s" % (shlex.quote(entry["directory"]), shlex.join(out)))
EOF

count=$(wc -l <"$scratch/commands")
echo "check-units: $count changed unit(s) since ${base:0:12}, each on its own"
[ "$count" -gt 0 ] || exit 0
# Each unit's errors printed together; the run fails when any unit fails.
tr '\n' '\0' <"$scratch/commands" |
  xargs -0 -P 2 -I{} bash -c 'log=$(eval "$1" 2>&1) || { printf "%s\n%s\n" "FAILED: ${1##* }" "$log"; exit 1; }' _ {}
