#include "sat/EquivManager.h"

namespace pmc {

void EquivManager::initEquivManager(int nbVar) {
    markedVar.clear();
    markedVar.growTo(nbVar, false);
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
    for (int i = 0; i < listVarPU.size(); i++)
        if (s.value(listVarPU[i]) != l_Undef && !markedVar[listVarPU[i]]) listVarPU[j++] = listVarPU[i];
    listVarPU.shrink(listVarPU.size() - j);

    s.cancelUntil(s.decisionLevel() - 1);
    return true;
}

void EquivManager::resolveUnit(Solver& s, CRef confl, Lit l) {
    vec<Lit> learnt;
    int bt;
    s.analyzeLastUIP(confl, learnt, bt);
    s.cancelUntil(s.decisionLevel() - 1);
    s.insertClauseAndPropagate(learnt);
}

}  // namespace pmc
