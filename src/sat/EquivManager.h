#pragma once
// Probing for literal equivalences: a variable's two literals are propagated
// in turn, and the variables that get a value both times form a class with
// it. A probe that fails teaches the solver the opposite literal.
#include "mtl/ListPool.h"
#include "mtl/Vec.h"
#include "sat/Solver.h"
#include "sat/SolverTypes.h"

namespace pmc {

class EquivManager {
public:
    vec<bool> markedVar;  // member of a class found by the current search

    void initEquivManager(int nbVar);
    // Appends to equivVar the classes found among the variables v; each class
    // ends with its representative (the probed variable).
    void searchEquiv(Solver& s, vec<int>& v, ListPool<int>& equivVar);
    // Probes l both ways; false when either probe ended in a conflict.
    bool interCollectUnit(Solver& s, Lit l, vec<int>& listVarPU);
    // Learns the last-UIP clause of a probe conflict and asserts it.
    void resolveUnit(Solver& s, CRef confl, Lit l);

private:
    vec<int> reinit;  // scratch of searchEquiv: the variables it marked
};

}  // namespace pmc
