#pragma once
// The view of a counter's current sub-formula shared by the counters, the
// heuristics, the cache key builder and the partitioner. Clauses are named
// by their index in the manager's clause store.
#include "mtl/ListPool.h"
#include "mtl/Vec.h"
#include "sat/SolverTypes.h"

namespace pmc {

class Solver;

class OccurrenceManagerInterface {
protected:
    vec<vec<int> > occList;  // per literal code: indices of the clauses holding it

public:
    virtual ~OccurrenceManagerInterface() {}

    virtual int getNbBinaryClause(Var v) = 0;
    virtual int getNbNotBinaryClause(Var v) = 0;
    virtual int getNbClause(Var v) = 0;
    virtual int getNbBinaryClause(Lit l) = 0;
    virtual int getNbNotBinaryClause(Lit l) = 0;
    virtual int getNbClause(Lit l) = 0;
    virtual int getNbClause() = 0;
    virtual vec<Lit>& getClause(int idx) = 0;
    virtual vec<int>& getVecIdxClause(Lit l) = 0;
    virtual int getNbUnsat(int idx) = 0;
    virtual int getNbVariable() = 0;
    virtual int getSumSizeClauses() = 0;
    virtual bool litIsAssigned(Lit l) = 0;
    virtual bool varIsAssigned(Var v) = 0;
    virtual int getMaxSizeClause() = 0;
    virtual bool isSatisfiedClause(int idx) = 0;
    virtual bool isSatisfiedClause(vec<Lit>& c) = 0;
    virtual bool isNotSatisfiedClauseAndInComponent(int idx, vec<bool>& inCurrentComponent) = 0;
    // Appends the components to a pool whose lists keep their storage: the
    // recursions call this once per node.
    virtual int computeConnectedComponent(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                          vec<int>& notFreeVar) = 0;
    // The same split, which also appends to touchedClauses, unless it is
    // null, one list per component: its touched clauses (not satisfied, with
    // a false literal), each once, in no particular order. The walk that
    // finds the components meets them all, so a cache key needs no walk of
    // its own; without a cache there is nothing to record.
    virtual int computeConnectedComponent(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                          vec<int>& notFreeVar, ListPool<int>* touchedClauses) = 0;
    virtual void preUpdate(vec<Lit>& lits) = 0;
    virtual void postUpdate(vec<Lit>& lits) = 0;
    virtual void initialize(vec<int>& setOfVar, vec<Lit>& units) = 0;
    virtual void showOccurenceList() {}
    virtual void showFormula() {}
    virtual void initFormula(vec<vec<Lit> >& clauses) = 0;
    virtual void debug(Solver& s) { (void)s; }

    const vec<vec<int> >& getOccurrenceList() const { return occList; }
};

}  // namespace pmc
