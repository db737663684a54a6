#pragma once
// Which literal of the decision variable is tried first. selectPhase returns
// the sign bit of that literal: true for the negative literal.
#include "mtl/Vec.h"
#include "occurrence/OccurrenceManagerInterface.h"
#include "sat/Solver.h"
#include "sat/SolverTypes.h"

namespace pmc {

class PhaseSelection {
public:
    virtual ~PhaseSelection() {}
    virtual bool selectPhase(Var v) = 0;
};

// "TRUE": negative literal first.
class PhaseTrue : public PhaseSelection {
public:
    bool selectPhase(Var v) override { return true; }
};

// "FALSE": positive literal first.
class PhaseFalse : public PhaseSelection {
public:
    bool selectPhase(Var v) override { return false; }
};

// "POLARITY": the phase the solver saved for the variable.
class PhasePolarity : public PhaseSelection {
    vec<char>& polarity;

public:
    explicit PhasePolarity(Solver& s) : polarity(s.getPolarity()) {}
    bool selectPhase(Var v) override { return polarity[v] != 0; }
};

// "OCCURRENCE": the literal in more remaining clauses first, positive on a tie.
class PhaseOccurrence : public PhaseSelection {
    OccurrenceManagerInterface* om;

public:
    explicit PhaseOccurrence(OccurrenceManagerInterface* occM) : om(occM) {}
    bool selectPhase(Var v) override { return om->getNbClause(mkLit(v, false)) < om->getNbClause(mkLit(v, true)); }
};

}  // namespace pmc
