#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan + UBSan, in build-fuzz/) and runs
# each one for a bounded time, two at a time, starting from its seeds
# (fuzz/seeds/TARGET, hand-written, also replayed by the test suite) and its
# kept corpus (fuzz/corpus/TARGET, inputs of earlier long runs merged down to
# those that add coverage).
# Usage: fuzz/run.sh [seconds per target, default 60] [target...]
# Targets: dimacs weights projected pipeline (default: all).
# New interesting inputs collect in build-fuzz/corpus/TARGET/; an input that
# makes a target fail is written to build-fuzz/artifacts/ and the script
# exits with status 1. Keep such an input as a regression case in
# tests/data/fuzz/TARGET/ (the test suite replays every file there).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(dimacs weights projected pipeline)
build=${PMCOUNT_FUZZ_BUILD:-build-fuzz}

bins=()
for t in "${targets[@]}"; do bins+=("${t}_fuzz"); done
"$root/scripts/setup.sh" "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" -DPMCOUNT_FUZZ=ON -DPMCOUNT_TESTS=OFF -- "${bins[@]}"

out="$root/$build"
mkdir -p "$out/artifacts" "$out/logs"
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 2 ] && jobs=2

run_one() {
  local t=$1
  mkdir -p "$out/corpus/$t"
  "$out/fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/${t}-" \
    "$out/corpus/$t" "$root/fuzz/seeds/$t" "$root/fuzz/corpus/$t" >"$out/logs/$t.log" 2>&1
}

failed=()
pids=()
names=()
wait_first() {
  local pid=${pids[0]} name=${names[0]}
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
  if wait "$pid"; then
    echo "fuzz $name: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz $name: FAILED, log $out/logs/$name.log" >&2
    tail -n 40 "$out/logs/$name.log" >&2
    failed+=("$name")
  fi
}
for t in "${targets[@]}"; do
  [ ${#pids[@]} -ge "$jobs" ] && wait_first
  run_one "$t" &
  pids+=($!)
  names+=("$t")
done
while [ ${#pids[@]} -gt 0 ]; do wait_first; done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}; inputs in $out/artifacts/" >&2
  exit 1
fi
