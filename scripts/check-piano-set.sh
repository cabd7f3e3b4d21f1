#!/usr/bin/env bash
# Checks that a converted piano set is complete: the 65 files, all at 48 kHz, every note's onset
# within 1 ms of its start and both layers of each root of one length. Prints one line per fault
# and exits non-zero when there is any.
# Usage: scripts/check-piano-set.sh FOLDER
set -euo pipefail

if [ $# -ne 1 ]; then
    echo "usage: scripts/check-piano-set.sh FOLDER" >&2
    exit 2
fi
folder=$(realpath -m -- "$1")
cd "$(dirname "$0")/.."
converter="${TESK_PIANO_CONVERT:-build/tools/tesk-piano-convert/tesk-piano-convert}"
if [ ! -x "$converter" ]; then
    TESK_TARGETS="tesk-piano-convert" scripts/build.sh build >/dev/null
fi
"$converter" check --set "$folder"
