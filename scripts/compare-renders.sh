#!/usr/bin/env bash
# Proves that a change leaves the sound exactly as it was: renders the demo through every factory
# program (through the built VST3) and the engine's dense benchmark passage, with this tree and with
# another revision, and compares the two sets of renders byte for byte.
# Usage: scripts/compare-renders.sh [BASE-REVISION]   (default: main)
# With TESK_KEEP_RENDERS=FOLDER the two sets of renders are kept there (before/ and after/), for a
# closer look at what differs.
set -euo pipefail
cd "$(dirname "$0")/.."

base="${1:-main}"
targets="TeskPiano_VST3 tesk-render tesk-demo-midi engine_render"
scratch=$(mktemp -d)
trap 'git worktree remove --force "$scratch/base" >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT

echo "Building this tree..."
TESK_TARGETS="$targets" scripts/build.sh build >/dev/null

echo "Building $base in a scratch worktree..."
git worktree add --detach "$scratch/base" "$base" >/dev/null 2>&1
(cd "$scratch/base" && TESK_TARGETS="TeskPiano_VST3 engine_render" scripts/build.sh build >/dev/null)

# One host and one MIDI file for both, so that only the plug-ins differ.
render_tool=build/tools/tesk-render/tesk-render
build/tools/tesk-demo-midi/tesk-demo-midi "$scratch/demo.mid" >/dev/null

render_all() {
    local tree="$1" into="$2"
    mkdir -p "$into"
    local program
    for program in $(seq 0 9); do
        "$render_tool" render "$tree/build/TeskPiano_artefacts/Release/VST3/Tesk Piano.vst3" "$scratch/demo.mid" \
            "$into/program-$program.wav" --program "$program" --float --quiet >/dev/null
    done
    "$tree/build/benchmarks/engine_render" --write-dense-passage "$into/dense-passage.f32"
}

render_all "$PWD" "$scratch/after"
render_all "$scratch/base" "$scratch/before"

differing=0
count=0
for before in "$scratch/before"/*; do
    name=$(basename "$before")
    count=$((count + 1))
    if ! cmp -s "$before" "$scratch/after/$name"; then
        echo "DIFFERS: $name"
        differing=$((differing + 1))
    fi
done

if [ -n "${TESK_KEEP_RENDERS:-}" ]; then
    mkdir -p "$TESK_KEEP_RENDERS"
    rm -rf "$TESK_KEEP_RENDERS/before" "$TESK_KEEP_RENDERS/after"
    cp -r "$scratch/before" "$scratch/after" "$TESK_KEEP_RENDERS/"
    echo "Renders kept in $TESK_KEEP_RENDERS"
fi

if [ "$differing" -ne 0 ]; then
    echo "$differing of $count renders differ from $base"
    exit 1
fi
echo "All $count renders are bit-identical to $base"
