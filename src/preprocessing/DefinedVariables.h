#pragma once
// Projected variables that the other projected variables determine. When
// every assignment of the others leaves such a variable one value in every
// model, it adds nothing to an unweighted projected count: it can leave the
// projection set, and be forgotten like any other non-projected variable.
#include "core/StopSignal.h"

#include "mtl/Vec.h"
#include "sat/SolverOptions.h"
#include "sat/SolverTypes.h"

namespace pmc {

struct DefinabilityLimits {
    int conflictsPerVariable = 500;  // a test that needs more is given up: the variable stays
    double seconds = 5;              // the whole step stops testing after this much time
    // The SAT tests run only when at least this share of the candidates was
    // defined by their own clauses (gates); 0 runs them always.
    double minGateShare = 0.2;
    // A non-zero value stops the testing too (a time limit or a signal).
    const StopSignal* stop = nullptr;
    SolverOptions solver;  // of the SAT solver of the tests
};

struct DefinabilityResult {
    int tested = 0;      // variables whose test ran
    int defined = 0;     // variables taken out of the projection set
    bool timedOut = false;
    double gateShare = 0;    // share of the candidates defined by their own clauses
    bool satTests = false;   // whether the SAT tests ran
    double seconds = 0;
};

// Takes out of isProjectedVar every projected variable (with both literal
// weights 1: a weighted variable's factor would be lost) that the projected
// variables left in the set define in the formula `clauses` over nbVar
// variables. Variables are tried by increasing number of occurrences; each
// is tested against all other variables still in the set, so the variables
// taken out are defined by those that stay.
DefinabilityResult removeDefinedVariables(const vec<vec<Lit> >& clauses, int nbVar, const vec<double>& weightLit,
                                          vec<bool>& isProjectedVar, const DefinabilityLimits& limits = {});

}  // namespace pmc
