#include "occurrence/DynamicOccurrenceManager.h"

#include <cstdio>

#include "mtl/BitRows.h"

namespace pmc {

DynamicOccurrenceManager::DynamicOccurrenceManager(int nbC, int nbV, int maxClSz)
    : CnfOccurrenceManager(nbC, nbV, maxClSz) {}

DynamicOccurrenceManager::DynamicOccurrenceManager(vec<vec<Lit> >& _clauses, int _nbVar)
    : CnfOccurrenceManager(_clauses, _nbVar) {
    fillOccurrenceLists();
    buildBitSets();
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
    buildBitSets();
}

// Both updates work on raw views of the arrays (see labelComponents).
// With whole lists the lists never change: a literal made true adds one to
// the true literals of each clause of its list, and a clause enters the
// satisfied set with its first. That is written without a branch: whether
// the clause was satisfied already follows no pattern.
void DynamicOccurrenceManager::preUpdate(vec<Lit>& lits) {
    lbool* value = currentValue;
    vec<int>* occ = occList;
    const vec<Lit>* cls = clauses;
    int* unsat = nbUnsat;
    int* trueLits = nbTrue;
    int* component = idxComponent;
    const bool bits = bitWords != 0;
    const bool whole = wholeLists;
    for (int k = 0; k < lits.size(); k++) {
        Lit l = lits[k];
        value[var(l)] = lbool(!sign(l));
        component[var(l)] = kAssigned;
        if (bits) removeBit(openVarBits, var(l));

        const vec<int>& sat = occ[toInt(l)];
        if (whole) {
            for (int i = 0; i < sat.size(); i++) {
                int c = sat[i];
                satisfiedBits[c >> 6] |= (uint64_t)(trueLits[c]++ == 0) << (c & 63);
            }
        } else {
            // Clauses that l satisfies leave the lists of their unassigned
            // literals; l's own list is frozen now that its variable is
            // assigned.
            for (int i = 0; i < sat.size(); i++) {
                int c = sat[i];
                if (bits) addBit(satisfiedBits, c);
                const vec<Lit>& cl = cls[c];
                for (int j = 0; j < cl.size(); j++) {
                    if (value[var(cl[j])] != l_Undef) continue;
                    vec<int>& list = occ[toInt(cl[j])];
                    int* o = list;
                    int n = list.size();
                    for (int p = 0; p < n; p++)
                        if (o[p] == c) {
                            o[p] = o[n - 1];
                            list.pop();
                            break;
                        }
                }
            }
        }

        const vec<int>& falsified = occ[toInt(~l)];
        const int* f = falsified;
        for (int i = 0, n = falsified.size(); i < n; i++) unsat[f[i]]++;
    }
}

// Walking lits backwards restores, for each literal, the set of unassigned
// variables that preUpdate saw, so every list gets back the same clauses.
// Removal never shrinks a list's storage, so the appends do not allocate.
void DynamicOccurrenceManager::postUpdate(vec<Lit>& lits) {
    lbool* value = currentValue;
    vec<int>* occ = occList;
    const vec<Lit>* cls = clauses;
    int* unsat = nbUnsat;
    int* trueLits = nbTrue;
    int* component = idxComponent;
    const bool bits = bitWords != 0;
    const bool whole = wholeLists;
    for (int k = lits.size() - 1; k >= 0; k--) {
        Lit l = lits[k];

        const vec<int>& sat = occ[toInt(l)];
        if (whole) {
            for (int i = 0; i < sat.size(); i++) {
                int c = sat[i];
                satisfiedBits[c >> 6] &= ~((uint64_t)(--trueLits[c] == 0) << (c & 63));
            }
        } else {
            for (int i = 0; i < sat.size(); i++) {
                int c = sat[i];
                if (bits) removeBit(satisfiedBits, c);
                const vec<Lit>& cl = cls[c];
                for (int j = 0; j < cl.size(); j++)
                    if (value[var(cl[j])] == l_Undef) occ[toInt(cl[j])].push(c);
            }
        }

        const vec<int>& falsified = occ[toInt(~l)];
        const int* f = falsified;
        for (int i = 0, n = falsified.size(); i < n; i++) unsat[f[i]]--;

        value[var(l)] = l_Undef;
        component[var(l)] = 0;
        if (bits) addBit(openVarBits, var(l));
    }
}

void DynamicOccurrenceManager::debug(Solver& s) {
    fprintf(stderr, "We call the DynamicOccurrenceManager debugging function\n");
    fflush(stderr);
}

}  // namespace pmc
