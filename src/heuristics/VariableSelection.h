#pragma once
// Decision variable and first phase of the model counter: the open projected
// variable of best score under the heuristic named by "vh", and the phase
// named by "ph". Both are fixed for the run when the counter is built.
#include "heuristics/PhaseSelection.h"
#include "heuristics/ScoringMethod.h"
#include "mtl/Vec.h"
#include "occurrence/OccurrenceManagerInterface.h"
#include "sat/Solver.h"
#include "sat/SolverTypes.h"

namespace pmc {

class VariableSelection {
    Solver& s;
    OccurrenceManagerInterface* occM;
    ScoringMethod* sm;
    PhaseSelection* ps;
    vec<bool> varProjected;

    VariableSelection(const VariableSelection&) = delete;
    VariableSelection& operator=(const VariableSelection&) = delete;

public:
    // An unknown heuristic name ends the process (variable name checked first).
    VariableSelection(Solver& s, OccurrenceManagerInterface* occM, const char* varHeuristic,
                      const char* phaseHeuristic, vec<bool>& isProjectedVar);
    ~VariableSelection();

    // The unassigned projected variable of component with the highest score,
    // the earliest one on a tie; -1 when there is none.
    Var selectVariable(vec<int>& component);
    bool selectPhase(Var v) { return ps->selectPhase(v); }
    bool isProjected(Var v) { return varProjected[v]; }
    ScoringMethod* getScoringFunction() { return sm; }
};

}  // namespace pmc
