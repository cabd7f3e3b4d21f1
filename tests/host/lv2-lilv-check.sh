#!/usr/bin/env bash
# Checks the built LV2 bundle the way lilv-based hosts (Ardour, Carla, jalv) discover it: lv2ls must
# list the plug-in's URI, and lv2info must describe an instrument with its MIDI (atom) input and
# stereo output ports, without a single warning or error from lilv.
# Usage: lv2-lilv-check.sh BUNDLE.lv2 URI
set -euo pipefail

bundle="$1"
uri="$2"
[ -d "$bundle" ] || { echo "no LV2 bundle at $bundle"; exit 1; }

# lilv looks in every folder of LV2_PATH for bundles; a scratch folder holding only ours and LV2's
# core vocabulary (from lv2-dev, for the plug-in classes) keeps other plug-ins on the machine out
# of the check.
core_vocabulary=/usr/lib/lv2/core.lv2
[ -d "$core_vocabulary" ] || { echo "no LV2 core vocabulary at $core_vocabulary (Debian's lv2-dev)"; exit 1; }
scratch=$(mktemp -d)
errors=$(mktemp)
trap 'rm -rf "$scratch" "$errors"' EXIT
ln -s "$(cd "$bundle" && pwd)" "$scratch/$(basename "$bundle")"
ln -s "$core_vocabulary" "$scratch/core.lv2"
export LV2_PATH="$scratch"

fail() { echo "FAILED: $*"; exit 1; }

listed=$(lv2ls 2>"$errors") || fail "lv2ls exited with an error"
[ ! -s "$errors" ] || fail "lv2ls reported: $(cat "$errors")"
grep -qxF "$uri" <<<"$listed" || fail "lv2ls does not list $uri (it lists: $listed)"

info=$(lv2info "$uri" 2>"$errors") || fail "lv2info exited with an error"
[ ! -s "$errors" ] || fail "lv2info reported: $(cat "$errors")"

grep -qE "Class: +Instrument" <<<"$info" || fail "not an instrument: $info"
audio_ports=$(grep -c "lv2core#AudioPort" <<<"$info" || true)
[ "$audio_ports" -eq 2 ] || fail "expected 2 audio ports (the stereo output), found $audio_ports"
# MIDI arrives through an atom input port (lv2info does not print which events it supports).
atom_inputs=$(awk -v RS= '/atom#AtomPort/ && /lv2core#InputPort/' <<<"$info" | grep -c "Symbol:" || true)
[ "$atom_inputs" -eq 1 ] || fail "expected 1 atom input port for MIDI, found $atom_inputs"

echo "lilv accepts $uri"
