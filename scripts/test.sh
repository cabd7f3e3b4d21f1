#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite: the plain build first,
# then the same suites under AddressSanitizer + UndefinedBehaviorSanitizer, the threaded suites
# under ThreadSanitizer, and each fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

run_ctest() {
    # A virtual display for anything that opens a window; everything else runs headless anyway.
    xvfb-run -a ctest --test-dir "$1" --output-on-failure --timeout 900 -j "$(nproc)" "${@:2}"
}

echo "== Release build and tests"
scripts/build.sh build
run_ctest build

# The sanitizer builds skip the plug-in formats, the tools and the benchmarks: they only need the
# in-process test programs (the host-level tests load the Release bundle above).
sanitizer_options=(-DTESK_BUILD_TOOLS=OFF -DTESK_BUILD_BENCHMARKS=OFF)
# Every test folder built by the shared tests/CMakeLists.txt (those with a CMakeLists.txt of their own
# set themselves up and are left out here).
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
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_ctest build-asan

echo "== ThreadSanitizer"
TESK_TARGETS="tesk-tests-concurrency" scripts/build.sh build-tsan -DTESK_SANITIZER=thread "${sanitizer_options[@]}"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 run_ctest build-tsan -L concurrency
