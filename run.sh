#!/usr/bin/env bash
# Installs what is missing, builds the game and its whole run folder (build/release/game; not the
# tests, the benchmarks or the tools the run folder does not need) and plays it: in its window
# where the machine has a display, else a season headless. The arguments go to the program:
# "-season", "-career" or "-racegame <race key>" play that game headless; ./run.sh -help lists
# the program's options.
set -euo pipefail
cd "$(dirname "$0")"

game=
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  game=-season
fi
for argument in "$@"; do
  if [[ "$argument" == -season || "$argument" == -career || "$argument" == -racegame || "$argument" == -help ||
        "$argument" == -headless ]]; then
    game=
  fi
done
if [[ -n "$game" ]]; then
  echo "run.sh: this machine has no display (neither DISPLAY nor WAYLAND_DISPLAY is set): a season is played" \
    "headless. To play in the game's window, run ./run.sh from a desktop session."
fi

tools/install-deps.sh
if [[ ! -f build/release/build.ninja ]]; then
  echo "run.sh: configuring the optimised build (build/release)"
fi
# Optimised, without link-time optimisation: that would make the first build far longer for a
# game that plays no faster (README, "Two commands"). A build folder configured with it
# (-DVZV_LTO=ON, as bench.sh does) keeps it.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZV_BUILD_TESTS=OFF \
  -DVZV_BUILD_BENCH=OFF > /dev/null
echo "run.sh: building the game and its run folder (the first time takes a while: the program is" \
  "compiled, and the world, the season and the scenery are generated)"
cmake --build build/release --target vzv_run_folder
# Started in its run folder, the program takes it as its installation.
cd build/release/game
echo "run.sh: running build/release/src/app/vazuvav${game:+ $game}${*:+ $*} in build/release/game"
exec ../src/app/vazuvav ${game} "$@"
