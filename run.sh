#!/usr/bin/env bash
# Installs what is missing, builds the game and its run folder (build/release/game; not the
# tests, the benchmarks or the tools the run folder does not need) and runs it there: a season,
# unless the arguments choose the game ("-season", "-career" or "-racegame <race key>").
# ./run.sh -help lists the program's options.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
if [[ ! -f build/release/build.ninja ]]; then
  echo "run.sh: configuring the optimised build (build/release)"
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZV_BUILD_TESTS=OFF \
  -DVZV_BUILD_BENCH=OFF -DVZV_LTO=ON > /dev/null
echo "run.sh: building the game and its run folder (the first time takes a while: the program is" \
  "optimised across its libraries, and the world and the season are generated)"
cmake --build build/release --target vazuvav vzv_game_data
game=-season
for argument in "$@"; do
  if [[ "$argument" == -season || "$argument" == -career || "$argument" == -racegame ]]; then
    game=
  fi
done
echo "run.sh: running build/release/src/app/vazuvav ${game} $*"
./build/release/src/app/vazuvav ${game} "$@"
