#!/usr/bin/env python3
"""Counts the README's examples through the Python module pmcount and prints
one line per example: its files and the exact count.

    python3 examples/count.py examples
"""
import sys

import pmcount


def read_formula(path):
    """The clauses of a DIMACS file ('c' lines skipped) and its variable count."""
    clauses, clause, variables = [], [], 0
    with open(path) as f:
        for line in f:
            if line.startswith("c") or not line.strip():
                continue
            if line.startswith("p"):
                variables = int(line.split()[2])
                continue
            for lit in map(int, line.split()):
                if lit == 0:
                    clauses.append(clause)
                    clause = []
                else:
                    clause.append(lit)
    return clauses, variables


def main(directory):
    for formula, projection, weights in [("projected.cnf", "projected.proj", None),
                                         ("projected.cnf", None, None),
                                         ("plain.cnf", None, None),
                                         ("weighted.cnf", None, "weighted.w")]:
        clauses, variables = read_formula(f"{directory}/{formula}")
        label, projected, weight = formula, None, None
        if projection:
            with open(f"{directory}/{projection}") as f:
                projected = [int(v) for v in f.read().replace("\n", ",").split(",") if v.strip()]
            label += f" -fpv={projection}"
        if weights:
            with open(f"{directory}/{weights}") as f:
                words = f.read().split()
            # The weights' texts: "0.25" is 1/4 exactly.
            weight = {int(lit): text for lit, text in zip(words[::2], words[1::2])}
            label += f" -wFile={weights}"
        count = pmcount.count(clauses, projection=projected, weights=weight, variables=variables)
        print(f"{label}: {count}")  # 3, or 15/8 for 1.875


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "examples")
