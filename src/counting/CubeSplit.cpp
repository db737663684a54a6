/*
 * Sizes the split from the worker count, then picks its variables by propagating the clauses once
 * in a throwaway solver and ranking the projected variables left open by occurrence.
 */
#include "counting/CubeSplit.h"

#include <algorithm>
#include <vector>

#include "sat/Solver.h"

namespace pmc {

int automaticCubeDepth(int workers) {
    // One worker stays at 3 (8 cubes); 4 workers need 32 cubes, so depth 5.
    int depth = 3;
    while (depth < kMaxCubeDepth && (1L << depth) < 8L * workers) depth++;
    return depth;
}

CubeSplit chooseCubeSplit(const vec<vec<Lit> >& clauses, const vec<bool>& isProjectedVar, int depth) {
    // Variables that the clauses fix by propagation alone would split off
    // one cube without model per split variable: they are left out.
    Solver solver;
    solver.reserveVars(isProjectedVar.size());
    for (int v = 0; v < isProjectedVar.size(); v++) solver.newVar(true, true);
    vec<Lit> tmp;
    for (int i = 0; i < clauses.size() && solver.ok; i++) {
        clauses[i].copyTo(tmp);
        solver.addClause_(tmp);
    }
    if (solver.ok) solver.simplify();
    std::vector<long> occurrences(isProjectedVar.size(), 0);
    for (int i = 0; i < clauses.size(); i++)
        for (int j = 0; j < clauses[i].size(); j++) occurrences[var(clauses[i][j])]++;
    std::vector<Var> candidates;
    // After a conflict the solver's values are not consulted: every projected variable that occurs
    // stays a candidate.
    for (Var v = 0; v < isProjectedVar.size(); v++)
        if (isProjectedVar[v] && occurrences[v] > 0 && (!solver.ok || solver.value(v) == l_Undef))
            candidates.push_back(v);
    // Candidates were pushed in ascending order, so stability is what puts the lower variable
    // first on ties.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](Var a, Var b) { return occurrences[a] > occurrences[b]; });
    CubeSplit split;
    if (depth > kMaxCubeDepth) depth = kMaxCubeDepth;
    // With no candidates, or depth 0, the split stays empty: one cube, the whole formula.
    for (int i = 0; i < depth && i < (int)candidates.size(); i++) split.vars.push_back(candidates[i]);
    return split;
}

}  // namespace pmc
