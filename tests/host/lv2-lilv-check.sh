#!/usr/bin/env bash
# Checks the built LV2 bundle the way lilv-based hosts (Ardour, Carla, jalv) discover it: lv2ls must
# list the plug-in's URI, and lv2info must describe it, with its MIDI input and stereo output ports,
# without a single warning or error from lilv.
# Usage: lv2-lilv-check.sh BUNDLE.lv2 URI
set -euo pipefail

bundle="$1"
uri="$2"
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }

# lilv looks in every folder of LV2_PATH for bundles; a scratch folder holding only ours keeps
# anything installed on the machine out of the check.
scratch=$(mktemp -d)
errors=$(mktemp)
trap 'rm -rf "$scratch" "$errors"' EXIT
ln -s "$(cd "$bundle" && pwd)" "$scratch/$(basename "$bundle")"
export LV2_PATH="$scratch"

fail() { echo "FAILED: $*"; exit 1; }

listed=$(lv2ls 2>"$errors") || fail "lv2ls exited with an error"
[ ! -s "$errors" ] || fail "lv2ls reported: $(cat "$errors")"
grep -qxF "$uri" <<<"$listed" || fail "lv2ls does not list $uri (it lists: $listed)"

info=$(lv2info "$uri" 2>"$errors") || fail "lv2info exited with an error"
[ ! -s "$errors" ] || fail "lv2info reported: $(cat "$errors")"

grep -q "Class: *Instrument Plugin" <<<"$info" || fail "not an instrument: $info"
audio_outputs=$(grep -c "lv2core#AudioPort" <<<"$info" || true)
[ "$audio_outputs" -eq 2 ] || fail "expected 2 audio ports, found $audio_outputs"
grep -q "midi#MidiEvent" <<<"$info" || fail "no MIDI input port"
echo "$info"
echo "lilv accepts $uri"
