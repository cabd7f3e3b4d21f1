#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite: the plain build first, then
# the plug-in and its tests built again on JUCE 8 when TESK_JUCE8_DIR names its source tree, the
# in-process suites under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded suite under
# ThreadSanitizer, and each fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

passed=0
failed=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT

run_ctest() {
    # A virtual display for anything that opens a window; everything else runs headless anyway.
    local status=0
    xvfb-run -a ctest --test-dir "$1" --output-on-failure --timeout 900 -j "$(nproc)" "${@:2}" | tee "$log" || status=$?
    local summary
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
    if [ -n "$summary" ]; then
        local total failures
        failures=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
        passed=$((passed + total - failures))
        failed=$((failed + failures))
    fi
    return $status
}

echo "== Release build and tests"
scripts/build.sh build
# The stress runs take minutes each: they are run by hand (ctest -L stress).
run_ctest build -LE stress

# The same build and tests on JUCE 8 run only where TESK_JUCE8_DIR names its source tree.
if [ -n "${TESK_JUCE8_DIR:-}" ]; then
    echo "== JUCE 8 Release build and tests ($TESK_JUCE8_DIR)"
    scripts/build.sh build-juce8 -DTESK_JUCE_DIR="$(cd "$TESK_JUCE8_DIR" && pwd)" -DTESK_BUILD_BENCHMARKS=OFF
    run_ctest build-juce8 -LE stress
else
    echo "== JUCE 8 leg skipped: TESK_JUCE8_DIR is not set"
fi

# The sanitizer builds skip the tools and the benchmarks: they need only the in-process test
# programs (the host-level tests load the Release bundle above).
sanitizer_options=(-DTESK_BUILD_TOOLS=OFF -DTESK_BUILD_BENCHMARKS=OFF)

# Every test folder set up by tests/CMakeLists.txt itself (folders with a CMakeLists.txt of their
# own are left out).
in_process_suites() {
    for folder in tests/*/; do
        folder="${folder%/}"
        name="${folder#tests/}"
        [ "$name" = support ] || [ -f "$folder/CMakeLists.txt" ] && continue
        compgen -G "$folder/*.cpp" >/dev/null && printf 'tesk-tests-%s ' "$name"
    done
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
TESK_TARGETS="$(in_process_suites)" scripts/build.sh build-asan -DTESK_SANITIZER=address "${sanitizer_options[@]}"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build-asan

echo "== ThreadSanitizer"
TESK_TARGETS="tesk-tests-concurrency" scripts/build.sh build-tsan -DTESK_SANITIZER=thread "${sanitizer_options[@]}"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest build-tsan -L concurrency

echo "== Fuzzing"
fuzz_targets=(state process wav preset convert stream)
CC=clang CXX=clang++ TESK_TARGETS="tesk-fuzz-seeds ${fuzz_targets[*]/#/tesk-fuzz-}" \
    scripts/build.sh build-fuzz -DTESK_FUZZ=ON "${sanitizer_options[@]}"
build-fuzz/tests/fuzz/tesk-fuzz-seeds build-fuzz/corpus
# Seeds kept in the tree join the generated ones.
for seeds in tests/fuzz/seeds/*/; do
    target=$(basename "$seeds")
    mkdir -p build-fuzz/corpus/"$target"
    cp "$seeds"* build-fuzz/corpus/"$target"/
done
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tests/fuzz/ubsan-suppressions.txt"
# An input that takes longer than 20 s counts as a hang; one that needs more than 2 GB as a leak.
# The processor target builds its synthetic piano once, before its first input (LLVMFuzzerInitialize);
# the streamed voice's target writes and loads its set there.
for target in "${fuzz_targets[@]}"; do
    if build-fuzz/tests/fuzz/tesk-fuzz-"$target" -max_total_time="${TESK_FUZZ_SECONDS:-20}" -print_final_stats=1 \
        -timeout=20 \
        -artifact_prefix=build-fuzz/ build-fuzz/corpus/"$target" 2>"$log"; then
        passed=$((passed + 1))
        grep -E '^stat::number_of_executed_units' "$log" | sed "s/^/fuzz $target: /"
    else
        failed=$((failed + 1))
        tail -n 40 "$log"
        echo "fuzz $target: FAILED"
    fi
done

echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
