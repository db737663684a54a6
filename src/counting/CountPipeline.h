#pragma once
// The steps of a count, in one place for the command-line program and the
// library: the removal of unused variables, preprocessing (-pre), the count
// in one piece or through cubes, the factor of the unused variables and the
// exact scale. The program runs it with its report on, the library quietly.
#include "core/OptionManager.h"
#include "core/RationalWeight.h"
#include "counting/CountStatistics.h"
#include "counting/CubeCounter.h"
#include "mtl/Vec.h"
#include "preprocessing/Preprocessor.h"
#include "sat/SolverTypes.h"

namespace pmc {

// How the formula is counted, besides the counters' options.
struct CountSettings {
    bool integerMode = true;  // exact integers; else floats of `precision` digits (Float mode)
    int precision = 128;      // Float mode: decimal digits of every float of the count
    bool preprocess = true;   // -pre
    // The caches' budget; 0: half of what the memory limit leaves once
    // preprocessing is done (defaultCacheBudgetBytes).
    unsigned long long cacheBudgetBytes = 0;
    ParallelOptions parallel;  // a split asked for goes through cubes; worker: serveCubes
    // Print the program's report on standard output as the count goes (the
    // preprocessing block, the option block, the statistics, the cube block,
    // the result lines); without it nothing is printed.
    bool report = false;
};

struct CountOutcome {
    // A stop (optList.stopRequested) came before the count was done: no
    // count. In report mode the statistics so far were printed, and for a
    // stop during preprocessing the line that says so.
    bool stopped = false;
    bool stoppedInPreprocessing = false;
    // The count, the factor of unused variables and the exact scale in:
    // exact in Integer mode, the float's exact value in Float mode.
    RationalCount count;
    // False when the formula is known to have no model. A zero count
    // through cubes is only decided for the competition's form
    // (optList.competitionResult), by a SAT call; otherwise it stays true.
    bool satisfiable = true;
    CountStatistics statistics;  // of the counters (summed over the cubes)
    bool restarted = false;      // -hidden=AUTO counted again with the model counter alone
    bool preprocessed = false;   // preprocessing ran: its figures
    PreprocessResult preprocessing;
    bool split = false;  // counted through cubes: their figures (cubes.sum: before the factor and the scale)
    CubeOutcome cubes;
    // The cube worker (settings.parallel.worker): its exit status once
    // standard input ends; -1 for any other count.
    int workerStatus = -1;
};

// Counts the formula (over isProjectedVar.size() variables; weightLit holds
// two weights per variable) with the counters' options optList, whose
// exactScale, when given, multiplies the integer count. The formula, the
// weights and the projection are changed. Exceptions of the counters pass
// through: memory (std::bad_alloc, OutOfMemoryException), a cache array that
// cannot grow (CacheMemoryExhausted).
CountOutcome countFormula(vec<vec<Lit> >& clauses, vec<double>& weightLit, vec<bool>& isProjectedVar,
                          const OptionManager& optList, const CountSettings& settings);

}  // namespace pmc
