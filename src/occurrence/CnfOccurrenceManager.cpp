#include "occurrence/CnfOccurrenceManager.h"

#include <cstdio>

namespace pmc {

CnfOccurrenceManager::CnfOccurrenceManager(int nbClause, int _nbVar, int _maxSizeClause)
    : nbVar(_nbVar), maxSizeClause(_maxSizeClause) {
    initVarData();
    mustUnMark.capacity(nbClause);
    markView.growTo(nbClause, false);
    nbUnsat.growTo(nbClause, 0);
}

CnfOccurrenceManager::CnfOccurrenceManager(vec<vec<Lit> >& cls, int _nbVar) : nbVar(_nbVar), maxSizeClause(0) {
    copyClauses(cls);
    initVarData();
    mustUnMark.capacity(clauses.size());
    for (int i = 0; i < clauses.size(); i++)
        if (clauses[i].size() > maxSizeClause) maxSizeClause = clauses[i].size();
    markView.growTo(clauses.size(), false);
    nbUnsat.growTo(clauses.size(), 0);
}

void CnfOccurrenceManager::initVarData() {
    for (int v = 0; v < nbVar; v++) {
        currentValue.push(l_Undef);
        idxComponent.push(0);
        tmpVecVar.push(0);
        occList.push();
        occList.push();
        tmpMark.push(false);
    }
}

void CnfOccurrenceManager::copyClauses(vec<vec<Lit> >& cls) {
    for (int i = 0; i < clauses.size(); i++) clauses[i].clear(true);
    clauses.clear();

    vec<char> seen;  // per literal code, grown on demand; all 0 between clauses
    for (int i = 0; i < cls.size(); i++) {
        clauses.push();
        vec<Lit>& to = clauses.last();
        for (int j = 0; j < cls[i].size(); j++) {
            Lit l = cls[i][j];
            if (toInt(l) >= seen.size()) seen.growTo(toInt(l) + 1, 0);
            if (seen[toInt(l)]) continue;
            seen[toInt(l)] = 1;
            to.push(l);
        }
        for (int j = 0; j < to.size(); j++) seen[toInt(to[j])] = 0;
    }
}

void CnfOccurrenceManager::initFormula(vec<vec<Lit> >& cls) {
    copyClauses(cls);
    for (int v = 0; v < nbVar; v++) currentValue[v] = l_Undef;
}

int CnfOccurrenceManager::getNbBinaryClause(Lit l) {
    vec<int>& occ = occList[toInt(l)];
    int nb = 0;
    for (int i = 0; i < occ.size(); i++)
        if (clauses[occ[i]].size() - nbUnsat[occ[i]] == 2) nb++;
    return nb;
}

// The per-variable counts go through the virtual per-literal ones so that
// a subclass overriding a literal count changes these with it.
int CnfOccurrenceManager::getNbBinaryClause(Var v) {
    return getNbBinaryClause(mkLit(v, false)) + getNbBinaryClause(mkLit(v, true));
}

int CnfOccurrenceManager::getNbNotBinaryClause(Lit l) { return getNbClause(l) - getNbBinaryClause(l); }

int CnfOccurrenceManager::getNbNotBinaryClause(Var v) { return getNbClause(v) - getNbBinaryClause(v); }

int CnfOccurrenceManager::getNbClause(Var v) { return getNbClause(mkLit(v, false)) + getNbClause(mkLit(v, true)); }

int CnfOccurrenceManager::getSumSizeClauses() {
    int sum = 0;
    for (int i = 0; i < clauses.size(); i++) sum += clauses[i].size();
    return sum;
}

bool CnfOccurrenceManager::isSatisfiedClause(vec<Lit>& c) {
    for (int i = 0; i < c.size(); i++)
        if ((currentValue[var(c[i])] ^ sign(c[i])) == l_True) return true;  // undefined never compares true
    return false;
}

bool CnfOccurrenceManager::isNotSatisfiedClauseAndInComponent(int idx, vec<bool>& inCurrentComponent) {
    vec<Lit>& c = clauses[idx];
    for (int i = 0; i < c.size(); i++) {
        lbool val = currentValue[var(c[i])];
        if (val == l_Undef) {
            if (!inCurrentComponent[var(c[i])]) return false;
        } else if ((val ^ sign(c[i])) == l_True)
            return false;
    }
    return true;
}

void CnfOccurrenceManager::resetUnMark() {
    for (int i = 0; i < mustUnMark.size(); i++) markView[mustUnMark[i]] = false;
    mustUnMark.clear();
}

// Breadth-first search from each unplaced unassigned variable of setOfVar.
// All components of one call share tmpVecVar: each variable enters it at most
// once per call (a dropped single-variable candidate is popped again), so its
// capacity of nbVar suffices and at the end it lists every variable that got a
// component number, which is how those numbers are cleared, even for a
// variable reached outside setOfVar.
int CnfOccurrenceManager::labelComponents(vec<int>& setOfVar, bool recordTouched) {
    tmpVecVar.clear();
    touchedSeen.clear();
    touchedOwner.clear();
    int nbComponent = 0;

    for (int i = 0; i < setOfVar.size(); i++) {
        Var s = setOfVar[i];
        if (currentValue[s] != l_Undef || idxComponent[s] != 0) continue;

        int k = nbComponent + 1;
        int start = tmpVecVar.size();
        int touchedStart = touchedSeen.size();
        idxComponent[s] = k;
        tmpVecVar.push_(s);
        // Each clause of an occurrence list not visited yet in this call
        // gives component k to its unplaced unassigned variables.
        for (int p = start; p < tmpVecVar.size(); p++) {
            Var u = tmpVecVar[p];
            for (int sg = 0; sg < 2; sg++) {
                vec<int>& occ = occList[toInt(mkLit(u, sg))];
                for (int i = 0; i < occ.size(); i++) {
                    int c = occ[i];
                    if (markView[c]) continue;
                    markView[c] = true;
                    mustUnMark.push_(c);  // each clause is marked at most once per traversal
                    if (recordTouched && nbUnsat[c] > 0) {
                        touchedSeen.push(c);
                        touchedOwner.push(k);
                    }

                    vec<Lit>& cl = clauses[c];
                    for (int j = 0; j < cl.size(); j++) {
                        Var w = var(cl[j]);
                        if (currentValue[w] == l_Undef && idxComponent[w] == 0) {
                            tmpVecVar.push_(w);  // room for every variable
                            idxComponent[w] = k;
                        }
                    }
                }
            }
        }

        if (tmpVecVar.size() - start == 1) {
            // s shares no unsatisfied clause with another unassigned variable.
            idxComponent[s] = 0;
            tmpVecVar.pop();
            touchedSeen.shrink(touchedSeen.size() - touchedStart);
            touchedOwner.shrink(touchedOwner.size() - touchedStart);
        } else
            nbComponent = k;
    }
    resetUnMark();
    return nbComponent;
}

// Results follow setOfVar order, not traversal order.
int CnfOccurrenceManager::splitComponents(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                          vec<int>& notFreeVar, ListPool<int>* touchedClauses) {
    int nbComponent = labelComponents(setOfVar, touchedClauses != nullptr);
    freeVar.clear();
    int base = varCo.size();
    for (int i = 0; i < nbComponent; i++) varCo.push();
    for (int i = 0; i < setOfVar.size(); i++) {
        Var s = setOfVar[i];
        int k = idxComponent[s];
        if (k != 0) {
            varCo[base + k - 1].push(s);
            notFreeVar.push(s);
        } else if (currentValue[s] == l_Undef)
            freeVar.push(s);
    }
    for (int i = 0; i < tmpVecVar.size(); i++) idxComponent[tmpVecVar[i]] = 0;

    if (touchedClauses != nullptr) {
        // Components are numbered in the order they were found, which is
        // also the order of their lists in varCo.
        int touchedBase = touchedClauses->size();
        for (int i = 0; i < nbComponent; i++) touchedClauses->push();
        for (int i = 0; i < touchedSeen.size(); i++) (*touchedClauses)[touchedBase + touchedOwner[i] - 1].push(touchedSeen[i]);
    }
    return nbComponent;
}

int CnfOccurrenceManager::computeConnectedComponent(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                                   vec<int>& notFreeVar) {
    return splitComponents(varCo, setOfVar, freeVar, notFreeVar, nullptr);
}

int CnfOccurrenceManager::computeConnectedComponent(ListPool<int>& varCo, vec<int>& setOfVar, vec<int>& freeVar,
                                                   vec<int>& notFreeVar, ListPool<int>& touchedClauses) {
    return splitComponents(varCo, setOfVar, freeVar, notFreeVar, &touchedClauses);
}

void CnfOccurrenceManager::showOccurenceList() {
    for (int i = 0; i < 2 * nbVar; i++) {
        printf("%s%d: ", (i & 1) ? "-" : "", (i >> 1) + 1);
        for (int j = 0; j < occList[i].size(); j++) printf("%d ", occList[i][j]);
        printf("\n");
    }
}

void CnfOccurrenceManager::showFormula() {
    printf("Occurrence Managaer: print formula\n");
    for (int i = 0; i < clauses.size(); i++) {
        for (int j = 0; j < clauses[i].size(); j++) {
            Lit l = clauses[i][j];
            printf("%d ", sign(l) ? -(var(l) + 1) : var(l) + 1);
        }
        printf("\n");
    }
}

}  // namespace pmc
