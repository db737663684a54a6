#!/usr/bin/env bash
# Compares the solve times of the project's SAT solver (tools/satbench) with
# Debian's minisat binary on generated hard random 3-SAT formulas (ratio 4.26,
# fixed seeds) and a few corpus instances. minisat is only run for timing.
#
# Usage: bench/sat_vs_minisat.sh [BUILD_DIR] [REPEATS]
#   BUILD_DIR  where satbench is built (default: build-sat)
#   REPEATS    runs per instance and solver, the fastest is kept (default: 1)
# Times are the CPU time (user + system) of the whole process, parse
# included, for both programs. Two comparisons are printed: against minisat
# with its preprocessing switched off (-no-pre: the same search algorithm, so
# the conflict counts match and the ratio measures the implementation), and
# against minisat's default configuration.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build-sat}
repeats=${2:-1}

if ! command -v minisat > /dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq minisat > /dev/null
fi
if [ ! -f "$root/$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$root/$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bench="$root/$build/satbench"
if ! cmake --build "$root/$build" -j "$(nproc)" --target satbench > "$work/build.log" 2>&1; then
  # The tool links the whole project; when another part does not build,
  # compile it with the solver and the reader only, with the release flags.
  echo "note: project build failed, compiling satbench with the solver and reader sources only" >&2
  bench="$work/satbench"
  g++ -std=c++17 -O3 -DNDEBUG -I"$root/src" -o "$bench" "$root/tools/satbench.cpp" \
    "$root"/src/sat/*.cpp "$root"/src/io/*.cpp "$root"/src/core/*.cpp "$root"/src/options/*.cpp -lz -lgmp
fi
instances=()
i=0
for n in 200 225 250; do
  m=$(( (n * 426 + 50) / 100 ))
  for seed in 11 12 13 14 15; do
    f="$work/r3sat_n${n}_s${seed}.cnf"
    python3 "$root/bench/sat_gen3sat.py" "$n" "$m" "$seed" "$f"
    instances+=("$f")
  done
done
corpus=${PMCOUNT_CORPUS:-$root/../shared/corpus}
for name in proj-sygus/hd-10-d0-prog_2 basic-planrec/log-1 proj-markov/brp.pm_14steps_8int_8fract_p1_N_32_MAX_4under; do
  [ -f "$corpus/$name/formula.cnf" ] && instances+=("$corpus/$name/formula.cnf")
done

# cpu_time CMD...: user+system seconds of the fastest of $repeats runs.
cpu_time() {
  local best=""
  for _ in $(seq "$repeats"); do
    local t
    t=$( /usr/bin/time -f "%U %S" -o "$work/t" "$@" > /dev/null 2>&1; tail -n 1 "$work/t" | awk '{print $1 + $2}')
    if [ -z "$best" ] || awk -v a="$t" -v b="$best" 'BEGIN{exit !(a < b)}'; then best=$t; fi
  done
  echo "$best"
}

ratios_nopre=()
ratios_def=()
printf "%-60s %8s %10s %8s %10s %8s %s\n" instance ours minisat-np ratio minisat ratio answer
for f in "${instances[@]}"; do
  ans=$( ("$bench" "$f" || true) | awk '/^s /{print $2}')
  t_ours=$(cpu_time "$bench" "$f")
  t_np=$(cpu_time minisat -verb=0 -no-pre "$f")
  t_def=$(cpu_time minisat -verb=0 "$f")
  # 10 ms floor: below it the clock says nothing.
  r_np=$(awk -v a="$t_ours" -v b="$t_np" 'BEGIN{if(a<0.01)a=0.01; if(b<0.01)b=0.01; printf "%.3f", a/b}')
  r_def=$(awk -v a="$t_ours" -v b="$t_def" 'BEGIN{if(a<0.01)a=0.01; if(b<0.01)b=0.01; printf "%.3f", a/b}')
  ratios_nopre+=("$r_np")
  ratios_def+=("$r_def")
  label=${f#"$work/"}
  label=${label#"$corpus/"}
  printf "%-60s %8s %10s %8s %10s %8s %s\n" "${label:0:60}" "$t_ours" "$t_np" "$r_np" "$t_def" "$r_def" "$ans"
done

median() { printf "%s\n" "$@" | sort -g | awk '{a[NR]=$1} END{ if (NR%2) print a[(NR+1)/2]; else printf "%.3f\n", (a[NR/2]+a[NR/2+1])/2 }'; }
echo "median ratio (ours / minisat -no-pre): $(median "${ratios_nopre[@]}")"
echo "median ratio (ours / minisat default): $(median "${ratios_def[@]}")"
