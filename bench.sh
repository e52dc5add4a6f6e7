#!/usr/bin/env bash
# Builds the benchmarks optimised (build/release, as bench/README.md measures them) and runs
# them: ./bench.sh lists them, ./bench.sh <benchmark> [options] runs one, for example
#   ./bench.sh bench_core --benchmark_filter=SequentialConnections
# (the options are Google Benchmark's), ./bench.sh all runs every one.
set -euo pipefail
cd "$(dirname "$0")"

tools/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZV_BUILD_TESTS=OFF \
  -DVZV_BUILD_BENCH=ON -DVZV_LTO=ON > /dev/null
benchmarks=$(sed -n 's/^vzv_add_bench(\([a-z_]*\).*/\1/p' bench/CMakeLists.txt)
if (($# == 0)); then
  echo "The benchmarks (./bench.sh <benchmark> [options] builds and runs one, ./bench.sh all every one):"
  for benchmark in $benchmarks; do
    echo "  $benchmark"
  done
  exit 0
fi
if [[ "$1" == all ]]; then
  shift
  chosen=$benchmarks
else
  chosen=$1
  shift
  if ! grep -qx "$chosen" <<< "$benchmarks"; then
    echo "bench.sh: no benchmark named $chosen (./bench.sh lists them)" >&2
    exit 2
  fi
fi
echo "bench.sh: building $(echo $chosen) (optimised across the libraries: the first time takes a while)"
# shellcheck disable=SC2086
cmake --build build/release --target $chosen
for benchmark in $chosen; do
  echo "bench.sh: running $benchmark $*"
  ./build/release/bench/"$benchmark" "$@"
done
