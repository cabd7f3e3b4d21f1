#!/usr/bin/env bash
# Checks that a converted piano set is complete: every note file of each of its 2 … 16 velocity
# layers (exactly LAYERS of them when given), the 88 key-release sounds, the hammers and pedals, all
# 16-bit stereo WAV at 48 kHz with a line in levels.txt, every note's onset within 5 ms of its start
# and all layers of each root of one length. Prints one line per fault and exits non-zero when there
# is any.
# Usage: scripts/check-piano-set.sh FOLDER [LAYERS]
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: scripts/check-piano-set.sh FOLDER [LAYERS]" >&2
    exit 2
fi
folder=$(realpath -m -- "$1")
layers=()
if [ $# -eq 2 ]; then
    layers=(--layers "$2")
fi
cd "$(dirname "$0")/.."
converter="${TESK_PIANO_CONVERT:-build/tools/tesk-piano-convert/tesk-piano-convert}"
if [ ! -x "$converter" ]; then
    TESK_TARGETS="tesk-piano-convert" scripts/build.sh build >/dev/null
fi
"$converter" check --set "$folder" "${layers[@]}"
