#!/usr/bin/env bash
# Starts tesk-render many times, several at once, each run with data folders of its own that start
# empty, and fails when any run dies of a signal or ends with another exit code than its command's. A rare death while the tool starts up or shuts
# down (the plug-in module's load and unload, its parallel synthesis, JUCE's message threads,
# static objects) shows here with the command, what it printed and a stack trace of every thread
# from its core file.
#
# Usage: render-startup-stress.sh TESK-RENDER RUNS AT-ONCE BUNDLE...
# The bundles (VST3, LV2) take turns. Works as well on a sanitizer build of the tool and the
# bundles: a sanitizer's report counts as a death.
set -uo pipefail

tool=$(realpath "$1")
runs=$2
at_once=$3
bundles=()
for bundle in "${@:4}"; do
    bundles+=("$(realpath "$bundle")")
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesk-render-stress-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# A Standard MIDI File of one half-second note, and a text file posing as one.
printf 'MThd\0\0\0\6\0\0\0\1\1\340MTrk\0\0\0\15\0\220\74\144\203\140\200\74\0\0\377\57\0' >"$scratch/note.mid"
echo "not a MIDI file" >"$scratch/text.mid"

# Every way the tool starts and ends, each with the exit code it must give: an error before
# anything loads, one after the module has loaded, a listing, a state save and a short render.
command_count=7
set_arguments() {
    local bundle=${bundles[$(($1 / command_count % ${#bundles[@]}))]}
    case $(($1 % command_count)) in
    0) arguments=(help) expected=0 ;;
    1) arguments=(render "$scratch/absent.vst3" "$scratch/note.mid" out.wav) expected=1 ;;
    2) arguments=(render "$bundle" "$scratch/text.mid" out.wav) expected=1 ;;
    3) arguments=(list "$bundle") expected=0 ;;
    4) arguments=(save-state "$bundle" state.xml) expected=0 ;;
    5) arguments=(render "$bundle" "$scratch/note.mid" out.wav --tail 0.2 --quiet) expected=0 ;;
    6) arguments=(render "$bundle" "$scratch/note.mid" out.wav --param loudness=1) expected=1 ;;
    esac
}

# Sanitizer reports end the run with exit codes above 128, so they count as deaths too.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}:exitcode=201"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}:exitcode=202"
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1}:exitcode=203"

run_one() {
    local index=$1
    local folder="$scratch/run-$index"
    mkdir -p "$folder/home" "$folder/data" "$folder/system"
    local arguments expected
    set_arguments "$index"
    local status=0
    (
        cd "$folder" || exit 99
        ulimit -c unlimited
        HOME="$folder/home" XDG_DATA_HOME="$folder/data" XDG_DATA_DIRS="$folder/system" exec "$tool" "${arguments[@]}"
    ) >"$folder/output" 2>&1 </dev/null || status=$?
    if [ "$status" -ne "$expected" ]; then
        {
            echo "== run $index ended with exit code $status, not $expected: tesk-render ${arguments[*]}"
            cat "$folder/output"
            local core
            core=$(find "$folder" -maxdepth 1 -name 'core*' -print -quit)
            if [ -n "$core" ] && command -v gdb >/dev/null; then
                gdb -batch -nx -ex "thread apply all bt" "$tool" "$core" 2>&1 | tail -n 300
            fi
        } >"$scratch/failure-$index"
    fi
    rm -rf "$folder"
}

started=0
while [ "$started" -lt "$runs" ]; do
    while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do
        wait -n
    done
    run_one "$started" &
    started=$((started + 1))
done
wait

failures=0
for failure in "$scratch"/failure-*; do
    [ -f "$failure" ] || continue
    cat "$failure"
    failures=$((failures + 1))
done
echo "tesk-render start-up stress: $runs runs, $at_once at once, $failures ended wrongly (a code above 128 is a death by signal)"
[ "$failures" -eq 0 ]
