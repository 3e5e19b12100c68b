#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Window tests run offscreen.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
"$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$here/build" --output-on-failure -j 2 --timeout 600

# The library and services once more under AddressSanitizer and UndefinedBehaviorSanitizer
# (the random-text test among them).
cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKUVERO_SANITIZE=ON \
  -DKUVERO_WITH_QT=OFF -DKUVERO_BENCH=OFF >/dev/null
cmake --build "$here/build-asan" -j 2
ctest --test-dir "$here/build-asan" --output-on-failure -j 2 --timeout 900
