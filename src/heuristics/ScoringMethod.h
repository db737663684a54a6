#pragma once
// Scores that rank the decision variables of a component. Every score is
// computed afresh from the solver's assignment and activity counts and from
// the occurrence lists of the residual formula.
#include "mtl/Vec.h"
#include "occurrence/OccurrenceManagerInterface.h"
#include "sat/Solver.h"
#include "sat/SolverTypes.h"

namespace pmc {

class ScoringMethod {
public:
    virtual ~ScoringMethod() {}
    virtual double computeScore(Var v) = 0;
    // Hook called once per selection before the scores; no score needs it.
    virtual void initStructure(vec<int>& component) {}
};

// "VSADS": conflict activity plus the number of remaining clauses.
class Vsads : public ScoringMethod {
    OccurrenceManagerInterface* om;
    vec<double>& score;

public:
    Vsads(Solver& s, OccurrenceManagerInterface* occM) : om(occM), score(s.scoreActivity) {}
    double computeScore(Var v) override { return score[v] + om->getNbClause(v); }
};

// "VSIDS": the solver's bump counts, which never decay (not its activity).
class Vsids : public ScoringMethod {
    vec<double>& activity;

public:
    explicit Vsids(Solver& s) : activity(s.scoreActivity) {}
    double computeScore(Var v) override { return activity[v]; }
};

// "DLCS": the number of remaining clauses of both literals.
class Dlcs : public ScoringMethod {
    OccurrenceManagerInterface* om;

public:
    Dlcs(Solver&, OccurrenceManagerInterface* occM) : om(occM) {}
    double computeScore(Var v) override { return om->getNbClause(v); }
};

// "JW-TS": Jeroslow-Wang weights of the remaining clauses of at most five
// literals, plus a quarter per binary clause.
class Jwts : public ScoringMethod {
    Solver& s;
    OccurrenceManagerInterface* om;

public:
    Jwts(Solver& _s, OccurrenceManagerInterface* occM) : s(_s), om(occM) {}
    double computeScore(Var v) override;
};

// "MOM": occurrences in the remaining clauses with at most two open literals.
// A clause with two open literals is also a binary clause, so it weighs twice.
class Mom : public ScoringMethod {
    Solver& s;
    OccurrenceManagerInterface* om;

public:
    Mom(Solver& _s, OccurrenceManagerInterface* occM) : s(_s), om(occM) {}
    double computeScore(Var v) override;
};

}  // namespace pmc
