#pragma once
// Variables that the header declares and no clause uses. They cannot change
// whether an assignment extends to a model, so each projected one only
// multiplies the count by the sum of its two literal weights, and each
// hidden one by 1. The counters are given the formula over the used
// variables alone, renumbered in their order, and the factors of the unused
// projected ones are multiplied into the count at the end: a header that
// declares a million variables for a few clauses (Markov-chain models leave
// nine in ten unused) then costs no rows in the solvers, the occurrence
// lists and the weight tables.
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

// Renumbers the variables of clauses to 0..k-1, keeping their order, where
// k is the number of variables that some clause holds, and shrinks
// weightLit (two entries per variable) and isProjectedVar to them. Appends
// to unusedWeights the literal weights of the unused projected variables,
// two entries each (positive literal, negative literal). Nothing changes
// when every variable is used.
void removeUnusedVariables(vec<vec<Lit> >& clauses, vec<double>& weightLit, vec<bool>& isProjectedVar,
                           vec<double>& unusedWeights);

}  // namespace pmc
