#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test; then builds
# the same tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# them again.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc)")

BUILD_DIR=build-asan ./scripts/build.sh -DZELTOR_SANITIZE=ON
(cd build-asan && ctest --output-on-failure -j"$(nproc)")
