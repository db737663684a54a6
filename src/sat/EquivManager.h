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
    // ends with its representative (the probed variable). Lists is a
    // vec<vec<int> > or a ListPool<int>.
    template <class Lists>
    void searchEquiv(Solver& s, vec<int>& v, Lists& equivVar);
    // Probes l both ways; false when either probe ended in a conflict.
    bool interCollectUnit(Solver& s, Lit l, vec<int>& listVarPU);
    // Learns the last-UIP clause of a probe conflict and asserts it.
    void resolveUnit(Solver& s, CRef confl, Lit l);

private:
    vec<int> reinit;  // scratch of searchEquiv: the variables it marked
};

template <class Lists>
void EquivManager::searchEquiv(Solver& s, vec<int>& v, Lists& equivVar) {
    reinit.clear();
    for (int i = 0; i < v.size(); i++) {
        int x = v[i];
        if (s.value(x) != l_Undef || markedVar[x]) continue;

        equivVar.push();
        if (!interCollectUnit(s, mkLit(x, false), equivVar.last())) {
            equivVar.pop();
            continue;
        }

        vec<int>& cls = equivVar.last();
        for (int j = 0; j < cls.size(); j++)
            if (!markedVar[cls[j]]) {
                markedVar[cls[j]] = true;
                reinit.push(cls[j]);
            }
        if (cls.size() == 0) equivVar.pop();
        else cls.push(x);  // the representative closes its class
    }
    for (int i = 0; i < reinit.size(); i++) markedVar[reinit[i]] = false;
}

}  // namespace pmc
