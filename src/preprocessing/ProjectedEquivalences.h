#pragma once
// Merges projected variables that the formula makes equivalent (or
// opposite), found as pairs of binary clauses. The variable kept carries the
// product of both variables' literal weights, so the weighted projected
// count is unchanged.
#include <vector>

#include "mtl/Vec.h"

namespace pmc {

// clauses: DIMACS literals over variables 1..n, no fixed literal left.
// weightLit: two weights per variable (code 2v positive, 2v+1 negative).
// On return, replacement[v] is 0 for a variable that stays, otherwise the
// DIMACS literal of the kept variable that equals variable v+1; every clause
// is rewritten through it (tautologies dropped, repeated literals merged),
// and the kept variables' weights hold the products. A merge happens only
// where both products are exact in double arithmetic, so weights never
// round. Returns the number of variables merged away.
int mergeProjectedEquivalences(std::vector<std::vector<int> >& clauses, vec<double>& weightLit,
                               const vec<bool>& isProjectedVar, vec<int>& replacement);

}  // namespace pmc
