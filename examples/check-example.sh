#!/usr/bin/env bash
# Runs an example program (the arguments after PMCOUNT and EXAMPLES) on the
# examples directory and checks that it prints, for each README example,
# the count that pmcount prints for it (its exact line, -exactWeights: the
# fraction of the weights as written).
# Usage: examples/check-example.sh PMCOUNT EXAMPLES COMMAND...
set -euo pipefail
pmcount=$1 dir=$2
shift 2
expected=""
for args in "projected.cnf -fpv=projected.proj" "projected.cnf" "plain.cnf" "weighted.cnf -wFile=weighted.w"; do
  read -r formula options <<<"$args"
  opts=()
  for o in $options; do opts+=("${o%%=*}=$dir/${o#*=}"); done
  line=$("$pmcount" "$dir/$formula" "${opts[@]}" -exactWeights | sed -n 's/^c s exact arb \(int\|frac\) //p')
  [ -n "$line" ] || { echo "no exact line from pmcount for $args" >&2; exit 1; }
  expected+="$args: $line"$'\n'
done
actual=$("$@" "$dir")$'\n'
if [ "$actual" != "$expected" ]; then
  echo "expected:" >&2; printf '%s' "$expected" >&2
  echo "printed:" >&2; printf '%s' "$actual" >&2
  exit 1
fi
printf '%s' "$actual"
