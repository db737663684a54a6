#!/usr/bin/env bash
# Cut size and time of the multilevel bisection against two flat baselines,
# on generated hypergraphs and on the duals of the corpus formulas of up to
# 30000 clauses; then the whole cut-set computation on the corpus formulas of
# at most 4999 variables. Usage: bench/partition_bench.sh [build-dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-part}
cmake --build "$build" --target partbench >/dev/null
corpus=${PMCOUNT_CORPUS:-$root/../shared/corpus}
files=()
for f in "$corpus"/*/*/formula.cnf; do
    clauses=$(grep -m1 '^p cnf' "$f" | awk '{print $4}')
    [ "$clauses" -le 30000 ] && files+=("$f")
done
"$build/partbench" "${files[@]}"
