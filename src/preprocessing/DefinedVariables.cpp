#include "preprocessing/DefinedVariables.h"

#include <algorithm>
#include <vector>

#include "core/Clock.h"
#include "sat/Solver.h"

namespace pmc {

// x is defined by a set S when F(X) ∧ F(X') ∧ (S = S') ∧ x ∧ ¬x' has no
// model: two models that agree on S always agree on x. One solver holds F
// and its renamed copy F' for the whole step; an equality v = v' is switched
// on by assuming a selector, so each test only changes the assumptions and
// the clauses learnt by earlier tests stay valid.
DefinabilityResult removeDefinedVariables(const vec<vec<Lit> >& clauses, int nbVar, const vec<double>& weightLit,
                                          vec<bool>& isProjectedVar, const DefinabilityLimits& limits) {
    DefinabilityResult result;
    double start = cpuTime();

    std::vector<int> occurrences(nbVar, 0);
    for (int i = 0; i < clauses.size(); i++)
        for (int j = 0; j < clauses[i].size(); j++) occurrences[var(clauses[i][j])]++;

    // A variable in no clause is free, so never defined; a weighted one must
    // keep its factor.
    std::vector<Var> candidates;
    for (Var v = 0; v < nbVar; v++)
        if (isProjectedVar[v] && occurrences[v] > 0 && weightLit[2 * v] == 1.0 && weightLit[2 * v + 1] == 1.0)
            candidates.push_back(v);
    if (candidates.empty()) return result;
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](Var a, Var b) { return occurrences[a] < occurrences[b]; });

    Solver s;
    for (int i = 0; i < 2 * nbVar; i++) s.newVar(true, true);
    vec<Lit> tmp;
    for (int i = 0; i < clauses.size() && s.ok; i++) {
        clauses[i].copyTo(tmp);
        s.addClause_(tmp);
        tmp.clear();
        for (int j = 0; j < clauses[i].size(); j++)
            tmp.push(mkLit(var(clauses[i][j]) + nbVar, sign(clauses[i][j])));
        s.addClause_(tmp);
    }

    std::vector<Var> selector(nbVar, var_Undef);
    for (Var v = 0; v < nbVar && s.ok; v++) {
        if (!isProjectedVar[v] || occurrences[v] == 0) continue;
        Lit e = mkLit(s.newVar(true, true));
        selector[v] = var(e);
        Lit x = mkLit(v), xc = mkLit(v + nbVar);
        tmp.clear();
        tmp.push(~e), tmp.push(~x), tmp.push(xc);
        s.addClause_(tmp);
        tmp.clear();
        tmp.push(~e), tmp.push(x), tmp.push(~xc);
        s.addClause_(tmp);
    }
    if (!s.ok) return result;  // no model at all: nothing to gain here
    s.budgetOff();

    // Each test assumes the selector of every variable of the set but the
    // one tested. Assumptions stay decided between two calls as far as the
    // two lists agree, so the list is laid out for long common prefixes:
    // first the projected variables never tested (weighted ones), then the
    // untested candidates with the last one to be tested first, then the
    // candidates already tested and kept, then the test itself. From one
    // test to the next only the kept ones and the test are decided again,
    // instead of the whole set (a time quadratic in the set's size).
    std::vector<bool> candidate(nbVar, false);
    for (Var x : candidates) candidate[x] = true;
    std::vector<Lit> prefix;
    for (Var v = 0; v < nbVar; v++)
        if (selector[v] != var_Undef && !candidate[v]) prefix.push_back(mkLit(selector[v]));
    const int fixedCount = (int)prefix.size();
    for (size_t i = candidates.size(); i-- > 0;) prefix.push_back(mkLit(selector[candidates[i]]));
    std::vector<Lit> kept;  // selectors of candidates tested and not defined

    for (size_t i = 0; i < candidates.size(); i++) {
        Var x = candidates[i];
        if (cpuTime() - start > limits.seconds) {
            result.timedOut = true;
            break;
        }
        // The untested candidates after x: the prefix without x and the
        // candidates tested before it.
        int shared = fixedCount + (int)(candidates.size() - 1 - i);
        if (s.decisionLevel() > shared) s.cancelUntil(shared);
        s.assumptions.clear();
        for (int k = 0; k < shared; k++) s.assumptions.push(prefix[k]);
        for (Lit e : kept) s.assumptions.push(e);
        s.assumptions.push(mkLit(x));
        s.assumptions.push(~mkLit(x + nbVar));

        lbool answer = s.solve_(false, limits.conflictsPerVariable);
        result.tested++;
        if (!s.ok) break;
        if (answer == l_False) {
            isProjectedVar[x] = false;
            result.defined++;
        } else {
            kept.push_back(mkLit(selector[x]));
        }
    }
    s.cancelUntil(0);
    s.assumptions.clear();
    result.seconds = cpuTime() - start;
    return result;
}

}  // namespace pmc
