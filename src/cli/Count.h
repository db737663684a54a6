#pragma once
// The count itself: sets up the chosen count type and runs the counter.
#include "core/OptionManager.h"
#include "counting/CubeCounter.h"
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

// Counts in Integer mode (integerMode) or in Float mode with the given
// precision in decimal digits, and prints the report. unusedWeights: see
// projectedModelCounting. With parallel given and asking for a split, the
// count goes through cubes (cubeAndConquer). False when the count was
// stopped (no result).
bool countModels(bool integerMode, int precision, vec<vec<Lit> >& clauses, vec<double>& weightLit,
                 OptionManager& optList, vec<bool>& isProjectedVar, const vec<double>* unusedWeights = nullptr,
                 const ParallelOptions* parallel = nullptr);

}  // namespace pmc
