#pragma once
// The run driver: builds the projected counter, counts, prints the solution line.
#include "core/OptionManager.h"
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

template <class T>
void projectedModelCounting(vec<vec<Lit> >& clauses, vec<double>& weightLit, OptionManager& optList,
                            vec<bool>& isProjectedVar);

}  // namespace pmc
