#!/usr/bin/env python3
"""Writes a uniform random 3-SAT formula in DIMACS form.

Usage: sat_gen3sat.py NVARS NCLAUSES SEED OUT
Each clause has three distinct variables with random signs; the same
arguments always give the same file.
"""
import random
import sys


def main():
    n, m, seed, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    rng = random.Random(seed)
    with open(out, "w") as f:
        f.write(f"c random 3-SAT n={n} m={m} seed={seed}\n")
        f.write(f"p cnf {n} {m}\n")
        for _ in range(m):
            vs = rng.sample(range(1, n + 1), 3)
            f.write(" ".join(str(v if rng.random() < 0.5 else -v) for v in vs) + " 0\n")


if __name__ == "__main__":
    main()
