#!/usr/bin/env bash
# Sets up the machine, builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh build
# Anything that needs a display gets a virtual one; the rest runs headless anyway.
xvfb-run -a ctest --test-dir build --output-on-failure --timeout 600 -j "$(nproc)"
