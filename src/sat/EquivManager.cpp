/*
 * Groups variables by probing: searchEquiv propagates each unassigned, unmarked variable both ways
 * through interCollectUnit and keeps what both runs assign, while a conflict goes to resolveUnit,
 * which learns from it. initEquivManager must have sized markedVar first.
 */
#include "sat/EquivManager.h"

namespace pmc {

void EquivManager::initEquivManager(int nbVar) {
    markedVar.clear();
    markedVar.growTo(nbVar, false);
}

void EquivManager::searchEquiv(Solver& s, vec<int>& v, ListPool<int>& equivVar) {
    reinit.clear();
    for (int i = 0; i < v.size(); i++) {
        int x = v[i];
        // Values are read afresh, since a failed probe earlier in this loop may have assigned x.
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
    // Undoing only the recorded marks leaves markedVar all false for the next search.
    for (int i = 0; i < reinit.size(); i++) markedVar[reinit[i]] = false;
}

bool EquivManager::interCollectUnit(Solver& s, Lit l, vec<int>& listVarPU) {
    listVarPU.clear();
    int t = s.trail.size();

    s.newDecisionLevel();
    s.uncheckedEnqueue(l);
    CRef confl = s.propagate();
    if (confl != CRef_Undef) {
        resolveUnit(s, confl, l);
        return false;
    }
    // Index t holds l itself, so the implied literals start at t + 1.
    for (int i = t + 1; i < s.trail.size(); i++) listVarPU.push(var(s.trail[i]));
    s.cancelUntil(s.decisionLevel() - 1);

    s.newDecisionLevel();
    s.uncheckedEnqueue(~l);
    confl = s.propagate();
    if (confl != CRef_Undef) {
        resolveUnit(s, confl, ~l);
        return false;
    }

    // Keep what the opposite literal assigned as well.
    int j = 0;
    // Must run before the second probe is undone: if l assigns a, b, c and ~l assigns b, c, d,
    // then b, c stay.
    for (int i = 0; i < listVarPU.size(); i++)
        if (s.value(listVarPU[i]) != l_Undef && !markedVar[listVarPU[i]]) listVarPU[j++] = listVarPU[i];
    listVarPU.shrink(listVarPU.size() - j);

    s.cancelUntil(s.decisionLevel() - 1);
    return true;
}

void EquivManager::resolveUnit(Solver& s, CRef confl, Lit l) {
    vec<Lit> learnt;
    int bt;
    // The analysis reads the trail and levels of the probe, so it precedes the backtrack.
    s.analyzeLastUIP(confl, learnt, bt);
    s.cancelUntil(s.decisionLevel() - 1);
    s.insertClauseAndPropagate(learnt);
}

}  // namespace pmc
