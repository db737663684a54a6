#include "preprocessing/DefinedVariables.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Clock.h"
#include "sat/Solver.h"

namespace pmc {

namespace {

// The clauses that hold x alone often define it already: a gate (x equal to
// a literal, the AND, OR or XOR of a few others) written as the clauses of
// x. With V the other variables of those clauses, they define x when no
// assignment of V satisfies both the clauses of x with x false and those
// with x true, that is, the clauses of x with the literal x removed and the
// clauses of -x with -x removed. When V lies in the set, x is then defined
// by the set in the whole formula, and no SAT call is needed. Checked by
// enumeration, for up to kLocalVariables variables in V.
class LocalDefinition {
public:
    static const int kLocalVariables = 10;
    static const int kLocalClauses = 40;

    LocalDefinition(const vec<vec<Lit> >& clauses, int nbVar) : clauses(clauses), occurs(nbVar), slot(nbVar, -1) {
        for (int i = 0; i < clauses.size(); i++)
            for (int j = 0; j < clauses[i].size(); j++) {
                std::vector<int>& o = occurs[var(clauses[i][j])];
                if (o.empty() || o.back() != i) o.push_back(i);
            }
    }

    // inSet(v): whether v is in the defining set now.
    template <class InSet>
    bool defines(Var x, InSet inSet) {
        const std::vector<int>& occ = occurs[x];
        if (occ.empty() || (int)occ.size() > kLocalClauses) return false;
        vars.clear();
        masks.clear();
        bool ok = true;
        for (int ci : occ) {
            const vec<Lit>& c = clauses[ci];
            uint32_t pos = 0, neg = 0;
            int xSign = -1;  // 0: x, 1: -x, 2: both (a tautology)
            for (int j = 0; j < c.size() && ok; j++) {
                Var v = var(c[j]);
                if (v == x) {
                    int sgn = sign(c[j]) ? 1 : 0;
                    xSign = xSign < 0 || xSign == sgn ? sgn : 2;
                    continue;
                }
                if (slot[v] < 0) {
                    if (!inSet(v) || (int)vars.size() == kLocalVariables) ok = false;
                    else {
                        slot[v] = (int)vars.size();
                        vars.push_back(v);
                    }
                }
                if (ok) (sign(c[j]) ? neg : pos) |= 1u << slot[v];
            }
            if (!ok) break;
            if (xSign == 2) continue;
            masks.push_back({pos, neg, xSign == 1});
        }
        for (Var v : vars) slot[v] = -1;
        if (!ok) return false;
        // x is free under a when a satisfies every clause once x is
        // removed from it, on both sides.
        const uint32_t all = (uint32_t)1 << vars.size();
        for (uint32_t a = 0; a < all; a++) {
            bool free = true;
            for (const Mask& m : masks)
                if (((a & m.pos) | (~a & m.neg)) == 0) {
                    free = false;
                    break;
                }
            if (free) return false;
        }
        return true;
    }

private:
    struct Mask {
        uint32_t pos, neg;  // the clause's other literals, over the slots of V
        bool ofNegation;    // the clause holds -x (else x)
    };
    const vec<vec<Lit> >& clauses;
    std::vector<std::vector<int> > occurs;  // clauses of each variable
    std::vector<int> slot;                  // index in vars, -1 outside
    std::vector<Var> vars;
    std::vector<Mask> masks;
};

}  // namespace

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

    // First the definitions that a variable's own clauses show, without a
    // SAT call.
    LocalDefinition local(clauses, nbVar);
    std::vector<Var> rest;  // candidates left to the SAT tests
    for (Var x : candidates) {
        if (stopAsked(limits.stop)) {
            result.timedOut = true;
            break;
        }
        result.tested++;
        if (local.defines(x, [&](Var v) { return v != x && isProjectedVar[v] && occurrences[v] > 0; })) {
            isProjectedVar[x] = false;
            result.defined++;
        } else {
            rest.push_back(x);
        }
    }
    // The SAT tests pay where the formula is built of gates (circuits):
    // there most variables are defined, each test is cheap, and the
    // definitions are what makes the count possible. Elsewhere their proofs
    // cost more than the smaller formula saves: on the shared corpus, every
    // instance but the circuits counts as fast or faster without them, and
    // every circuit has a quarter or more of its candidates defined by their
    // own clauses, every other instance under a fifth.
    result.gateShare = (double)result.defined / (double)candidates.size();
    if (result.timedOut || rest.empty() || result.gateShare < limits.minGateShare) {
        result.seconds = cpuTime() - start;
        return result;
    }
    candidates.swap(rest);
    result.satTests = true;

    Solver s(limits.solver);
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
        if (cpuTime() - start > limits.seconds || stopAsked(limits.stop)) {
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
