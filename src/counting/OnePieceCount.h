#pragma once
// The formula counted in one piece, in the way -hidden names: the projected
// counter, the model counter alone, or the first until its call budget and
// then again by the second (AUTO's restart). The same code counts the whole
// formula of a run (CountPipeline) and each cube of a split (CubeCounter).
#include "core/OptionManager.h"
#include "counting/CountStatistics.h"
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

// What countInOnePiece found besides the count.
struct OnePieceOutcome {
    CountStatistics statistics;  // the projected counter's and, after a restart, the model counter's
    bool unsat = false;          // the formula has no model
    bool stopped = false;        // a stop came before the count was done: no count
    bool restarted = false;      // -hidden=AUTO spent its call budget and counted again directly
};

// The count of the formula (the counters change it and the weights). With
// optList.report the program's report of the count is printed as it goes:
// the option block, the statistics block (at the end or at a stop), the
// restart line, the model counter's final time; not the result lines, which
// come after the factor of unused variables. Without it nothing is printed
// and the counters are torn down before the return; with it they are kept
// until the process exits, which tearing down large caches would delay.
template <class T>
T countInOnePiece(vec<vec<Lit> >& clauses, vec<double>& weightLit, const OptionManager& optList,
                  vec<bool>& isProjectedVar, OnePieceOutcome& out);

}  // namespace pmc
