/*
 * Drops the variables that no clause holds by compacting the index space in place: one pass marks
 * the used ones, a second numbers them, and the clauses and both tables are then rewritten through
 * that map.
 */
#include "counting/UnusedVariables.h"

namespace pmc {

void removeUnusedVariables(vec<vec<Lit> >& clauses, vec<double>& weightLit, vec<bool>& isProjectedVar,
                           vec<double>& unusedWeights) {
    const int nbVar = isProjectedVar.size();
    vec<int> renamed;  // new index of each used variable, -1 for an unused one
    renamed.growTo(nbVar, -1);
    for (int i = 0; i < clauses.size(); i++)
        for (int j = 0; j < clauses[i].size(); j++) renamed[var(clauses[i][j])] = 0;
    int used = 0;
    // With four variables of which only 1 and 3 are used, renamed ends as -1, 0, -1, 1.
    for (int v = 0; v < nbVar; v++)
        if (renamed[v] == 0) renamed[v] = used++;
    if (used == nbVar) return;

    for (int i = 0; i < clauses.size(); i++)
        for (int j = 0; j < clauses[i].size(); j++) {
            Lit p = clauses[i][j];
            clauses[i][j] = mkLit(renamed[var(p)], sign(p));
        }
    // Used variables move down, in order, so the tables shrink in place.
    for (int v = 0; v < nbVar; v++) {
        // The new index never exceeds v, so each write lands on an entry already read; a
        // descending loop would overwrite weights still needed.
        int to = renamed[v];
        if (to < 0) {
            if (isProjectedVar[v]) {
                unusedWeights.push(weightLit[2 * v]);
                unusedWeights.push(weightLit[2 * v + 1]);
            }
            continue;
        }
        weightLit[2 * to] = weightLit[2 * v];
        weightLit[2 * to + 1] = weightLit[2 * v + 1];
        isProjectedVar[to] = isProjectedVar[v];
    }
    weightLit.shrink(weightLit.size() - 2 * used);
    isProjectedVar.shrink(isProjectedVar.size() - used);
}

}  // namespace pmc
