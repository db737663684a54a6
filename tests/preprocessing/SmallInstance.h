#pragma once
// Hand-written instances for the preprocessing tests.
#include <vector>

#include "common/RandomFormula.h"

// nbVar variables, DIMACS clauses, the projected variables by number (none
// listed: all projected) and the literal weights (none given: all 1).
inline testutil::Instance make(int nbVar, std::vector<std::vector<int> > clauses, std::vector<int> projected = {},
                               std::vector<double> weights = {}) {
    testutil::Instance in;
    in.nbVar = nbVar;
    in.clauses = clauses;
    in.projected.assign(nbVar, projected.empty());
    for (int v : projected) in.projected[v - 1] = true;
    in.weights = weights.empty() ? std::vector<double>(2 * nbVar, 1.0) : weights;
    return in;
}
