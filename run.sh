#!/usr/bin/env bash
# Installs what is missing, builds the game and runs it in its run folder (build/release/game):
# a season, unless the arguments choose the game ("-season", "-career" or "-racegame <race key>").
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZV_BUILD_TESTS=OFF -DVZV_LTO=ON
cmake --build build/release
game=-season
for argument in "$@"; do
  if [[ "$argument" == -season || "$argument" == -career || "$argument" == -racegame ]]; then
    game=
  fi
done
./build/release/src/app/vazuvav ${game} "$@"
