#!/usr/bin/env bash
# Measures the continuous integration's run as a new machine would: a fresh clone of a commit
# of this repository, its .ci/run pinned to two cores (taskset -c 0,1, two build jobs and two
# test jobs), the builds and the tests timed apart (test.sh's last line) and in all. With
# VZV_MEASURE_COLD=1 the compiler cache is left out, as on a machine that has none yet.
#
#   tools/measure-ci.sh [commit]        (HEAD by default)
#
# The clone is made below build/ (inside the compiler cache's base folder, so that a warm cache
# serves it) and removed after a run that passed; the report is build/ci-measure-<time>.log. The
# machine's load is written beside the figures: other work on the two cores makes them an upper
# bound.
set -euo pipefail
source="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$source" rev-parse "${1:-HEAD}")"
mkdir -p "$source/build"
clone="$(mktemp -d "$source/build/ci-measure-XXXXXX")"
log="$source/build/ci-measure-$(date -u +%Y%m%dT%H%M%SZ).log"
git clone -q --no-local "$source" "$clone/vazuvav"
git -C "$clone/vazuvav" checkout -q "$commit"

export OMP_NUM_THREADS=2 CMAKE_BUILD_PARALLEL_LEVEL=2
cache="warm compiler cache (ccache)"
if [[ "${VZV_MEASURE_COLD:-0}" == 1 ]]; then
  export CCACHE_DISABLE=1
  cache="no compiler cache"
fi
{
  echo "commit $commit, cores 0,1, $cache"
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$log"
# The load of the whole machine, once a minute, while the run lasts.
(while sleep 60; do cut -d' ' -f1 /proc/loadavg; done) > "$log.load" &
sampler=$!
start=$SECONDS
status=0
taskset -c 0,1 "$clone/vazuvav/.ci/run" >> "$log" 2>&1 || status=$?
seconds=$((SECONDS - start))
kill "$sampler"
{
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  sort -n "$log.load" | awk '{a[NR]=$1} END {if (NR) printf "load average (1 min) during the run: %s to %s, median %s\n", a[1], a[NR], a[int((NR+1)/2)]}'
  rm -f "$log.load"
  grep '^test.sh: built\|^test.sh: tested' "$log" | sed 's/^test.sh: /  /'
  ((status == 0)) || echo ".ci/run failed with status $status (the clone is kept: $clone)"
  printf 'in all: %d min %02d s\n' $((seconds / 60)) $((seconds % 60))
} | tee -a "$log"
if ((status == 0)); then
  rm -rf "$clone"
fi
exit "$status"
