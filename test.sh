#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest; then builds only what the
# plausibility runs need (many simulated stages, label "plausibility") optimised and without
# sanitizers, and runs them there.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
# Line tables only (-g1): sanitizer reports keep their files and lines, and the build is lighter.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DVZV_SANITIZE=ON
cmake --build build/test
ctest --test-dir build/test --output-on-failure -j "$(nproc)" -LE plausibility
cmake -S . -B build/plausibility -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
  -DCMAKE_C_FLAGS_RELEASE=-O2 -DVZV_SANITIZE=OFF
cmake --build build/plausibility --target race_plausibility_tests race_classic_plausibility_tests \
  race_stage_plausibility_tests game_plausibility_tests
ctest --test-dir build/plausibility --output-on-failure -j "$(nproc)" -L plausibility
