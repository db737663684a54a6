#include "occurrence/DynamicOccurrenceManager.h"

#include <cstdio>

namespace pmc {

DynamicOccurrenceManager::DynamicOccurrenceManager(int nbC, int nbV, int maxClSz)
    : CnfOccurrenceManager(nbC, nbV, maxClSz) {}

DynamicOccurrenceManager::DynamicOccurrenceManager(vec<vec<Lit> >& _clauses, int _nbVar)
    : CnfOccurrenceManager(_clauses, _nbVar) {
    fillOccurrenceLists();
}

// Every clause goes into the lists of all its literals, in increasing index
// order (the store holds no repeated literal inside a clause).
void DynamicOccurrenceManager::fillOccurrenceLists() {
    for (int i = 0; i < clauses.size(); i++)
        for (int j = 0; j < clauses[i].size(); j++) occList[toInt(clauses[i][j])].push(i);
}

void DynamicOccurrenceManager::initFormula(vec<vec<Lit> >& _clauses) {
    CnfOccurrenceManager::initFormula(_clauses);
    for (int i = 0; i < occList.size(); i++) occList[i].clear();
    fillOccurrenceLists();
    for (int i = 0; i < clauses.size(); i++)
        if (clauses[i].size() > maxSizeClause) maxSizeClause = clauses[i].size();
    sizeClauseData(clauses.size());
}

void DynamicOccurrenceManager::preUpdate(vec<Lit>& lits) {
    for (int k = 0; k < lits.size(); k++) {
        Lit l = lits[k];
        currentValue[var(l)] = lbool(!sign(l));

        // Clauses that l satisfies leave the lists of their unassigned
        // literals; l's own list is frozen now that its variable is assigned.
        vec<int>& sat = occList[toInt(l)];
        for (int i = 0; i < sat.size(); i++) {
            int c = sat[i];
            vec<Lit>& cl = clauses[c];
            for (int j = 0; j < cl.size(); j++) {
                if (currentValue[var(cl[j])] != l_Undef) continue;
                vec<int>& occ = occList[toInt(cl[j])];
                for (int p = 0; p < occ.size(); p++)
                    if (occ[p] == c) {
                        occ[p] = occ.last();
                        occ.pop();
                        break;
                    }
            }
        }

        vec<int>& falsified = occList[toInt(~l)];
        for (int i = 0; i < falsified.size(); i++) nbUnsat[falsified[i]]++;
    }
}

// Walking lits backwards restores, for each literal, the set of unassigned
// variables that preUpdate saw, so every list gets back the same clauses.
// Removal never shrinks a list's storage, so the appends do not allocate.
void DynamicOccurrenceManager::postUpdate(vec<Lit>& lits) {
    for (int k = lits.size() - 1; k >= 0; k--) {
        Lit l = lits[k];

        vec<int>& sat = occList[toInt(l)];
        for (int i = 0; i < sat.size(); i++) {
            int c = sat[i];
            vec<Lit>& cl = clauses[c];
            for (int j = 0; j < cl.size(); j++)
                if (currentValue[var(cl[j])] == l_Undef) occList[toInt(cl[j])].push(c);
        }

        vec<int>& falsified = occList[toInt(~l)];
        for (int i = 0; i < falsified.size(); i++) nbUnsat[falsified[i]]--;

        currentValue[var(l)] = l_Undef;
    }
}

void DynamicOccurrenceManager::debug(Solver& s) {
    fprintf(stderr, "We call the DynamicOccurrenceManager debugging function\n");
    fflush(stderr);
}

}  // namespace pmc
