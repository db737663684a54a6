#pragma once
// Shrinks a formula before counting without changing its weighted projected
// count: unit propagation, failed literals, equivalent literals, subsumption,
// strengthening, vivification and bounded variable elimination of the
// non-projected variables, merging of equivalent projected variables, then a
// compact renumbering of what is left.
#include "core/StopSignal.h"

#include "mtl/Vec.h"
#include "preprocessing/DefinedVariables.h"
#include "sat/SolverOptions.h"
#include "sat/SolverTypes.h"

namespace pmc {

struct PreprocessResult {
    bool unsat = false;             // the formula has no model
    int varsBefore = 0, varsAfter = 0;
    int clausesBefore = 0, clausesAfter = 0;
    int projectedBefore = 0, projectedAfter = 0;
    int fixedLiterals = 0;          // variables fixed by the formula, projected or not
    int fixedProjected = 0;         // the projected ones among them
    int eliminated = 0;             // non-projected variables quantified away (not fixed)
    int mergedProjected = 0;        // projected variables merged into an equivalent one
    int definedProjected = 0;       // projected variables the other projected ones define
    double definabilitySeconds = 0;
    bool interrupted = false;       // stopped by stop: the formula is not to be counted
    double seconds = 0;
};

// Replaces the formula, the literal weights and the projected flags by an
// equivalent smaller problem over variables 0..varsAfter-1: same weighted
// projected count, in Integer and in Float mode. A fixed projected variable
// stays as a unit clause, so its weight is counted once; a projected
// variable left in no clause keeps its free factor. When the formula turns
// out to have no model, the result is the single empty clause over the
// original variables (unsat is set).
// A non-zero *stop (a time limit, a signal) ends the work early, with
// interrupted set; the formula is then left equivalent but not to be used.
// solverOptions: those of the SAT solver of the definability tests.
PreprocessResult preprocess(vec<vec<Lit> >& clauses, vec<double>& weightLit, vec<bool>& isProjectedVar,
                            const StopSignal* stop = nullptr,
                            const SolverOptions& solverOptions = SolverOptions());

// An option of the SAT library that preprocessing relies on, with its value.
struct EngineOption {
    const char* name;
    int value;
};

// The name of the first option of the list that a new engine of this build
// does not take as given (an unknown name, or a value it changes), or
// nullptr. Without a list: preprocessing's own options, which preprocess
// checks the same way before it starts (an option refused ends the run with
// status 33 and a message naming it).
const char* firstRefusedEngineOption(const EngineOption* options = nullptr, int count = 0);

// The report lines of a preprocessing run, as comment lines on standard output.
void printPreprocessReport(const PreprocessResult& result);

}  // namespace pmc
