#!/usr/bin/env bash
# Builds the fuzz targets under fuzz/ with clang and libFuzzer and runs each
# for a while on a corpus seeded from fuzz/corpus/<name>/ and the data files
# and test fixtures named in fuzz/CMakeLists.txt.
#
#   ./fuzz.sh [SECONDS_PER_TARGET] [TARGET...]     (default: 60 s, every target)
#
# Prints, per target, the executions, the coverage and the findings; a
# finding is kept in build-fuzz/findings/. Minimise it (fuzz-<name>
# -minimize_crash=1 FILE), fix the fault and put the minimised input into
# fuzz/corpus/<name>/: the sanitizer run of ./test.sh replays it from then on.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --fuzz
seconds=${1:-60}
shift || true

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DTESSALINE_CORE_ONLY=ON -DTESSALINE_FUZZ=ON -DTESSALINE_BENCHMARKS=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

mkdir -p build-fuzz/findings build-fuzz/logs
found=0
printf '%-14s %12s %10s %10s %9s\n' target executions exec/s coverage findings
while read -r name seeds; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  corpus=build-fuzz/corpus/$name
  mkdir -p "$corpus"
  for seed in $seeds; do
    if [ -d "$seed" ]; then
      find "$seed" -type f -exec cp -n {} "$corpus"/ \;
    elif [ -f "$seed" ]; then
      cp -n "$seed" "$corpus"/
    fi
  done
  log=build-fuzz/logs/$name.log
  before=$(find build-fuzz/findings -name "$name-*" | wc -l)
  build-fuzz/fuzz/fuzz-"$name" "$corpus" -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix=build-fuzz/findings/"$name"- >"$log" 2>&1 || true
  after=$(find build-fuzz/findings -name "$name-*" | wc -l)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf '%-14s %12s %10s %10s %9s\n' "$name" "${runs:-?}" "${rate:-?}" "${cov:-?}" "$((after - before))"
  found=$((found + after - before))
done < build-fuzz/fuzz-targets.txt

if [ "$found" -gt 0 ]; then
  echo "findings in build-fuzz/findings/ (logs in build-fuzz/logs/)"
  exit 1
fi
