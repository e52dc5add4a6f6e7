#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it in its run folder (build/release/game).
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZV_BUILD_TESTS=OFF
cmake --build build/release
./build/release/src/app/vazuvav "$@"
