#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test through CTest; then builds only what the
# plausibility runs need (many simulated stages, and a career's race played end to end in the
# real window; label "plausibility") optimised and without sanitizers, and runs them there. It says how long the builds and the tests took.
#
# VZV_FRESH=1 ./test.sh runs with a private, empty TMPDIR, HOME and XDG_DATA_HOME made for the
# run, so that nothing an earlier run or the developer's own profile left can make a test pass;
# they are removed after a run that passed, and kept and named after one that failed. (.ci/run
# always runs this way.) The compiler cache stays the machine's: it cannot make a test pass.
set -euo pipefail
cd "$(dirname "$0")"

if [[ "${VZV_FRESH:-0}" == 1 ]]; then
  # The compiler cache's folder and settings, found from the real home before it is left.
  if command -v ccache > /dev/null; then
    CCACHE_DIR="${CCACHE_DIR:-$(ccache -k cache_dir)}"
    export CCACHE_DIR
    for config in "${CCACHE_CONFIGPATH:-}" "${XDG_CONFIG_HOME:-$HOME/.config}/ccache/ccache.conf" "$HOME/.ccache/ccache.conf"; do
      if [[ -n "$config" && -f "$config" ]]; then
        export CCACHE_CONFIGPATH="$config"
        break
      fi
    done
  fi
  fresh="$(mktemp -d "${TMPDIR:-/tmp}/vzv-fresh-XXXXXX")"
  mkdir -p "$fresh/tmp" "$fresh/home/.local/share"
  export TMPDIR="$fresh/tmp" HOME="$fresh/home" XDG_DATA_HOME="$fresh/home/.local/share"
  unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
  on_exit() {
    local status=$?
    if ((status == 0)); then
      rm -rf "$fresh"
    else
      echo "test.sh: the run failed; its temporary folder and home are kept in $fresh" >&2
    fi
  }
  trap on_exit EXIT
  echo "test.sh: a fresh run: TMPDIR, HOME and XDG_DATA_HOME under $fresh"
fi

minutes() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

tools/install-deps.sh
start=$SECONDS
echo "test.sh: building with the sanitizers (build/test)"
# Line tables only (-g1): sanitizer reports keep their files and lines, and the build is lighter.
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
  -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" -DVZV_SANITIZE=ON
cmake --build build/test
build_seconds=$((SECONDS - start))
echo "test.sh: built with the sanitizers in $(minutes $build_seconds)"
start=$SECONDS
echo "test.sh: running the tests with the sanitizers"
ctest --test-dir build/test --output-on-failure -j "$(nproc)" -LE plausibility
test_seconds=$((SECONDS - start))
echo "test.sh: tested with the sanitizers in $(minutes $test_seconds)"
start=$SECONDS
echo "test.sh: building the plausibility runs optimised (build/plausibility)"
cmake -S . -B build/plausibility -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
  -DCMAKE_C_FLAGS_RELEASE=-O2 -DVZV_SANITIZE=OFF
cmake --build build/plausibility --target race_plausibility_tests race_classic_plausibility_tests \
  race_stage_plausibility_tests game_plausibility_tests game_live_plausibility_tests app_race_end_to_end_tests \
  app_stages_built_whole_tests
echo "test.sh: built the plausibility runs in $(minutes $((SECONDS - start)))"
build_seconds=$((build_seconds + SECONDS - start))
start=$SECONDS
echo "test.sh: running the plausibility runs"
ctest --test-dir build/plausibility --output-on-failure -j "$(nproc)" -L plausibility
test_seconds=$((test_seconds + SECONDS - start))
echo "test.sh: passed; builds $(minutes $build_seconds), tests $(minutes $test_seconds)"
