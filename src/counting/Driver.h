#pragma once
// The run driver: builds the projected counter, counts, prints the solution line.
#include "core/OptionManager.h"
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

// Counts the formula and prints the report and the result. unusedWeights,
// when given, holds the literal weights (positive, negative) of projected
// variables left out of the formula because no clause uses them: the count
// is multiplied by the sum of each pair.
// Returns false, with the statistics printed and no result, when a stop was
// asked for (optList.stopRequested) before the count was complete.
template <class T>
bool projectedModelCounting(vec<vec<Lit> >& clauses, vec<double>& weightLit, OptionManager& optList,
                            vec<bool>& isProjectedVar, const vec<double>* unusedWeights = nullptr);

}  // namespace pmc
