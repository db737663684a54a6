#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <random>
#include <string>

#include "OccTestUtil.h"
#include "occurrence/DynamicOccurrenceManager.h"

using namespace pmc;
using namespace pmc::test;

namespace {

struct Split {
    int n;
    std::vector<std::vector<int> > comps;
    std::vector<int> freeVar, notFreeVar;
    bool operator==(const Split& o) const {
        return n == o.n && comps == o.comps && freeVar == o.freeVar && notFreeVar == o.notFreeVar;
    }
};

// touched: when given, receives each component's touched clauses.
Split split(OccurrenceManagerInterface& m, vec<int>& setOfVar, ListPool<int>* touched = nullptr) {
    ListPool<int> varCo;
    vec<int> freeVar, notFreeVar;
    Split r;
    r.n = m.computeConnectedComponent(varCo, setOfVar, freeVar, notFreeVar, touched);
    for (int i = 0; i < varCo.size(); i++) r.comps.push_back(toStd(varCo[i]));
    r.freeVar = toStd(freeVar);
    r.notFreeVar = toStd(notFreeVar);
    return r;
}

// A random formula of up to maxVar variables and maxClause clauses (1 to 4
// literals, repeats allowed), in a manager that has taken about a third of
// the variables as units, in two nested updates: units, then moreUnits.
// value: per variable 1 true, 0 false, -1 open.
struct RandomResidual {
    int nbVar;
    int nbClause;
    vec<vec<Lit> > cls;
    vec<Lit> units, moreUnits;
    std::vector<int> value;
    std::unique_ptr<DynamicOccurrenceManager> manager;

    // whole: the manager keeps its lists whole, as the model counter's does.
    explicit RandomResidual(std::mt19937& rng, int maxVar = 9, int maxClause = 9, bool whole = false) {
        nbVar = 1 + rng() % maxVar;
        nbClause = rng() % (maxClause + 1);
        for (int c = 0; c < nbClause; c++) {
            cls.push();
            int size = 1 + rng() % 4;
            for (int k = 0; k < size; k++) cls.last().push(toLit(rng() % (2 * nbVar)));
        }
        if (whole) {
            manager.reset(new DynamicOccurrenceManager(0, nbVar, 0));
            manager->keepWholeLists();
            manager->initFormula(cls);
        } else
            manager.reset(new DynamicOccurrenceManager(cls, nbVar));
        value.assign(nbVar, -1);
        for (int v = 0; v < nbVar; v++)
            if (rng() % 3 == 0) {
                bool neg = rng() % 2;
                (rng() % 2 ? units : moreUnits).push(mkLit(v, neg));
                value[v] = !neg;
            }
        manager->preUpdate(units);
        manager->preUpdate(moreUnits);
    }

    // Takes the inner update back.
    void undoMoreUnits() {
        manager->postUpdate(moreUnits);
        for (int i = 0; i < moreUnits.size(); i++) value[var(moreUnits[i])] = -1;
        moreUnits.clear();
    }
};

}  // namespace

// Components are numbered by their first variable in the set, and list their
// members in set order, not in traversal order.
TEST(Components, OrderFollowsTheSet) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2}, {3, 4}});
    DynamicOccurrenceManager m(cls, 4);
    vec<int> set;
    makeInts(set, {3, 0, 1, 2});  // x4, x1, x2, x3
    Split r = split(m, set);
    EXPECT_EQ(r.n, 2);
    EXPECT_EQ(r.comps, (std::vector<std::vector<int> >{{3, 2}, {0, 1}}));
    EXPECT_EQ(r.notFreeVar, (std::vector<int>{3, 0, 1, 2}));
    EXPECT_TRUE(r.freeVar.empty());
    EXPECT_EQ(split(m, set), r);  // no mark survives a call
}

TEST(Components, ResultVectorsOnEntry) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2}, {3}});
    DynamicOccurrenceManager m(cls, 3);
    ListPool<int> varCo;
    vec<int> set, freeVar, notFreeVar;
    makeInts(set, {0, 1, 2});
    makeInts(freeVar, {7, 7});
    makeInts(notFreeVar, {9});
    EXPECT_EQ(m.computeConnectedComponent(varCo, set, freeVar, notFreeVar), 1);
    EXPECT_EQ(toStd(freeVar), (std::vector<int>{2}));             // emptied first
    EXPECT_EQ(toStd(notFreeVar), (std::vector<int>{9, 0, 1}));  // appended to

    vec<int> empty;
    freeVar.push(5);
    EXPECT_EQ(m.computeConnectedComponent(varCo, empty, freeVar, notFreeVar), 0);
    EXPECT_EQ(varCo.size(), 1);
    EXPECT_EQ(freeVar.size(), 0);
    EXPECT_EQ(notFreeVar.size(), 3);
}

TEST(Components, AssignmentCutsAndFreesVariables) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2, 3}, {4, -4}});
    DynamicOccurrenceManager m(cls, 5);
    vec<int> set;
    makeInts(set, {0, 1, 2, 3, 4});

    struct Case {
        std::initializer_list<int> units;
        Split expected;
    } cases[] = {
        // x2 false: x1 and x3 still share the clause.
        {{-2}, {1, {{0, 2}}, {3, 4}, {0, 2}}},
        // x2 true: x1 and x3 occur only in a satisfied clause.
        {{2}, {0, {}, {0, 2, 3, 4}, {}}},
        // Everything assigned: nothing to report.
        {{1, 2, 3, 4, 5}, {0, {}, {}, {}}},
    };
    for (auto& c : cases) {
        vec<Lit> units;
        makeLits(units, c.units);
        m.preUpdate(units);
        EXPECT_EQ(split(m, set), c.expected);
        m.postUpdate(units);
    }
    // A tautology alone still ties its only variable to nothing else.
    EXPECT_EQ(split(m, set), (Split{1, {{0, 1, 2}}, {3, 4}, {0, 1, 2}}));
}

// A set that is not closed under sharing a clause used to leave component
// numbers behind on the variables reached outside it, which corrupted the
// next call.
TEST(Components, SetNotClosedLeavesNoMarks) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2}});
    DynamicOccurrenceManager m(cls, 2);
    vec<int> part, all;
    makeInts(part, {0});
    makeInts(all, {1, 0});
    EXPECT_EQ(split(m, part).n, 1);
    EXPECT_EQ(split(m, all), (Split{1, {{1, 0}}, {}, {1, 0}}));
}

// The split of rr's residual formula against a union-find over it: the
// components, their order, the free variables, and each component's touched
// clauses (not satisfied, at least one false literal), as sets. The set of
// variables is in increasing order or shuffled. In increasing order, a
// formula small enough for bit sets also gives each component's variable
// and clause sets: the clause set holds its unsatisfied clauses, and the
// touched clauses listed from it are the component's.
void expectSplitAgreesWithUnionFind(RandomResidual& rr, std::mt19937& rng, bool increasing, const std::string& where) {
    int nbVar = rr.nbVar, nbClause = rr.nbClause;
    const vec<vec<Lit> >& cls = rr.cls;
    const std::vector<int>& value = rr.value;
    DynamicOccurrenceManager& m = *rr.manager;

    std::vector<int> parent(nbVar), size(nbVar, 1);
    std::iota(parent.begin(), parent.end(), 0);
    auto find = [&](int x) {
        while (parent[x] != x) x = parent[x] = parent[parent[x]];
        return x;
    };
    std::vector<bool> satisfied(nbClause, false), touched(nbClause, false);
    std::vector<int> someOpen(nbClause, -1);
    for (int c = 0; c < nbClause; c++) {
        for (int k = 0; k < cls[c].size(); k++) {
            int w = var(cls[c][k]);
            if (value[w] < 0) someOpen[c] = w;
            else if (value[w] == (int)!sign(cls[c][k])) satisfied[c] = true;
            else touched[c] = true;
        }
        if (satisfied[c]) continue;
        for (int k = 0; k < cls[c].size(); k++) {
            int w = var(cls[c][k]);
            if (value[w] >= 0) continue;
            int a = find(someOpen[c]), b = find(w);
            if (a != b) {
                parent[b] = a;
                size[a] += size[b];
            }
        }
    }

    vec<int> set;
    for (int v = 0; v < nbVar; v++) set.push(v);
    if (!increasing) std::shuffle((int*)set, (int*)set + set.size(), rng);

    Split exp;
    exp.n = 0;
    std::vector<int> number(nbVar, -1);
    for (int i = 0; i < set.size(); i++) {
        int v = set[i];
        if (value[v] >= 0) continue;
        int r = find(v);
        if (size[r] == 1) {
            exp.freeVar.push_back(v);
            continue;
        }
        if (number[r] < 0) {
            number[r] = exp.n++;
            exp.comps.emplace_back();
        }
        exp.comps[number[r]].push_back(v);
        exp.notFreeVar.push_back(v);
    }
    std::vector<std::vector<int> > expTouched(exp.n), expUnsatisfied(exp.n);
    for (int c = 0; c < nbClause; c++)
        if (!satisfied[c] && someOpen[c] >= 0 && number[find(someOpen[c])] >= 0) {
            expUnsatisfied[number[find(someOpen[c])]].push_back(c);
            if (touched[c]) expTouched[number[find(someOpen[c])]].push_back(c);
        }

    // A random subset first: the call must leave nothing behind even
    // when the subset is not closed.
    vec<int> subset;
    for (int i = 0; i < set.size(); i++)
        if (rng() % 2) subset.push(set[i]);
    split(m, subset);

    ListPool<int> touchedLists;
    ASSERT_EQ(split(m, set, &touchedLists), exp) << where;
    ASSERT_EQ(touchedLists.size(), exp.n) << where;
    for (int i = 0; i < exp.n; i++) ASSERT_EQ(sorted(touchedLists[i]), expTouched[i]) << where << ", component " << i;

    int words = m.setWords();
    if (increasing && words > 0) {
        ListPool<int> varCo, noTouched;
        vec<int> freeVar, notFreeVar;
        vec<uint64_t> sets;
        bool unused = true;
        int n = m.computeConnectedComponentUnderPhases(varCo, set, freeVar, notFreeVar, &noTouched, nullptr, &unused,
                                                       &sets);
        ASSERT_EQ(n, exp.n) << where;
        ASSERT_EQ(noTouched.size(), 0) << where;  // the sets stand for them
        ASSERT_EQ(sets.size(), 2 * words * n) << where;
        for (int i = 0; i < n; i++) {
            const uint64_t* varSet = &sets[2 * words * i];
            const uint64_t* clauseSet = varSet + words;
            std::vector<int> vars, clauses;
            for (int b = 0; b < 64 * words; b++) {
                if ((varSet[b / 64] >> (b % 64)) & 1) vars.push_back(b);
                if ((clauseSet[b / 64] >> (b % 64)) & 1) clauses.push_back(b);
            }
            ASSERT_EQ(vars, exp.comps[i]) << where << ", component " << i;
            ASSERT_EQ(clauses, expUnsatisfied[i]) << where << ", component " << i;
            vec<int> listed;
            m.touchedClausesOf(clauseSet, listed);
            ASSERT_EQ(toStd(listed), expTouched[i]) << where << ", component " << i;
        }
    }

    // Each component, given back as the set, comes back whole.
    for (auto& comp : exp.comps) {
        vec<int> again;
        for (int v : comp) again.push(v);
        ASSERT_EQ(split(m, again), (Split{1, {comp}, {}, comp})) << where;
    }
}

// Randomized, for every size of formula the split handles differently (up
// to 64, 128, 256 and 512 variables and clauses, and beyond), before and after
// an inner update is taken back, with lists that follow the assignment and
// with whole lists.
TEST(Components, AgreeWithUnionFind) {
    std::mt19937 rng(777);
    struct Size {
        int vars, clauses, rounds;
    } sizes[] = {{9, 9, 300}, {60, 60, 60}, {120, 120, 60}, {250, 250, 40}, {400, 300, 30}, {700, 600, 10}};
    for (bool whole : {false, true})
        for (const Size& sz : sizes)
            for (int round = 0; round < sz.rounds; round++) {
                RandomResidual rr(rng, sz.vars, sz.clauses, whole);
                std::string where = std::string(whole ? "whole lists, " : "") + "size " + std::to_string(sz.vars) +
                                    ", round " + std::to_string(round);
                bool increasing = round % 2 == 0;
                expectSplitAgreesWithUnionFind(rr, rng, increasing, where);
                rr.undoMoreUnits();
                expectSplitAgreesWithUnionFind(rr, rng, !increasing, where + ", inner update undone");
            }
}

// The split under phases is the plain split, and tells whether every
// unsatisfied clause with an open variable has an open literal true under
// the phases.
TEST(Components, SplitUnderPhasesTellsWhetherThePhasesSatisfyTheClauses) {
    std::mt19937 rng(4242);
    int satisfiedRounds = 0, unsatisfiedRounds = 0;
    for (int round = 0; round < 400; round++) {
        RandomResidual rr(rng, 9, 9, round % 2 == 1);
        int nbVar = rr.nbVar, nbClause = rr.nbClause;
        const vec<vec<Lit> >& cls = rr.cls;
        const std::vector<int>& value = rr.value;
        DynamicOccurrenceManager& m = *rr.manager;
        vec<char> phases;
        for (int v = 0; v < nbVar; v++) phases.push(rng() % 2);

        bool expected = true;
        for (int c = 0; c < nbClause; c++) {
            bool sat = false, open = false, phaseTrue = false;
            for (int k = 0; k < cls[c].size(); k++) {
                Lit l = cls[c][k];
                if (value[var(l)] < 0) {
                    open = true;
                    phaseTrue |= phases[var(l)] == (char)sign(l);
                } else if (value[var(l)] == (int)!sign(l))
                    sat = true;
            }
            if (!sat && open && !phaseTrue) expected = false;
        }
        (expected ? satisfiedRounds : unsatisfiedRounds)++;

        vec<int> set;
        for (int v = 0; v < nbVar; v++) set.push(v);
        std::shuffle((int*)set, (int*)set + set.size(), rng);
        Split plain = split(m, set);

        ListPool<int> varCo, touched;
        vec<int> freeVar, notFreeVar;
        bool satisfied = !expected;
        Split r;
        r.n = m.computeConnectedComponentUnderPhases(varCo, set, freeVar, notFreeVar, &touched, phases, &satisfied);
        for (int i = 0; i < varCo.size(); i++) r.comps.push_back(toStd(varCo[i]));
        r.freeVar = toStd(freeVar);
        r.notFreeVar = toStd(notFreeVar);
        EXPECT_EQ(satisfied, expected) << "round " << round;
        EXPECT_EQ(r, plain) << "round " << round;
        EXPECT_EQ(touched.size(), r.n);
        EXPECT_EQ(split(m, set), plain) << "round " << round;  // no mark survives
    }
    EXPECT_GT(satisfiedRounds, 50);
    EXPECT_GT(unsatisfiedRounds, 50);
}

// The clauses within a set of variables (not satisfied, an open variable in
// the set and none outside it), in index order, on every size the bit sets
// cover; a formula beyond them has no such answer.
TEST(Components, ClausesWithinASetOfVariables) {
    std::mt19937 rng(99);
    struct Size {
        int vars, clauses, rounds;
    } sizes[] = {{9, 9, 200}, {120, 120, 40}, {250, 250, 30}, {450, 450, 10}};
    for (const Size& sz : sizes)
        for (int round = 0; round < sz.rounds; round++) {
            RandomResidual rr(rng, sz.vars, sz.clauses, round % 2 == 1);
            std::vector<char> in(rr.nbVar, 0);
            vec<int> vars;
            for (int v = 0; v < rr.nbVar; v++)
                if (rng() % 2) {
                    in[v] = 1;
                    vars.push(v);
                }
            std::vector<int> expected;
            for (int c = 0; c < rr.nbClause; c++) {
                bool satisfied = false, inside = false, outside = false;
                for (int k = 0; k < rr.cls[c].size(); k++) {
                    Lit l = rr.cls[c][k];
                    int val = rr.value[var(l)];
                    if (val < 0) (in[var(l)] ? inside : outside) = true;
                    else if (val == (int)!sign(l)) satisfied = true;
                }
                if (!satisfied && inside && !outside) expected.push_back(c);
            }
            vec<int> got;
            got.push(-7);  // appended to
            ASSERT_TRUE(rr.manager->clausesWithin(vars, got));
            expected.insert(expected.begin(), -7);
            ASSERT_EQ(toStd(got), expected) << "size " << sz.vars << ", round " << round;
        }

    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2}});
    DynamicOccurrenceManager large(cls, 600);
    vec<int> vars, out;
    makeInts(vars, {0, 1});
    EXPECT_FALSE(large.clausesWithin(vars, out));
    EXPECT_EQ(out.size(), 0);
}
