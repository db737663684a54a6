#!/usr/bin/env bash
# Counts FILE with pmcount (builds it first if needed).
# Usage: ./run.sh [FILE] [options]   -- without FILE, counts examples/projected.cnf
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/setup.sh" build -- pmcount
if [ $# -eq 0 ]; then
  set -- "$root/examples/projected.cnf" "-fpv=$root/examples/projected.proj"
fi
exec "$root/build/pmcount" "$@"
