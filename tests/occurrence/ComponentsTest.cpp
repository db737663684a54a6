#include <gtest/gtest.h>

#include <memory>
#include <numeric>
#include <random>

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

Split split(OccurrenceManagerInterface& m, vec<int>& setOfVar) {
    ListPool<int> varCo;
    vec<int> freeVar, notFreeVar;
    Split r;
    r.n = m.computeConnectedComponent(varCo, setOfVar, freeVar, notFreeVar);
    for (int i = 0; i < varCo.size(); i++) r.comps.push_back(toStd(varCo[i]));
    r.freeVar = toStd(freeVar);
    r.notFreeVar = toStd(notFreeVar);
    return r;
}

// A random formula of up to 9 variables and 9 clauses (1 to 4 literals,
// repeats allowed), in a manager that has taken about a third of the
// variables as units. value: per variable 1 true, 0 false, -1 open.
struct RandomResidual {
    int nbVar;
    int nbClause;
    vec<vec<Lit> > cls;
    vec<Lit> units;
    std::vector<int> value;
    std::unique_ptr<DynamicOccurrenceManager> manager;

    explicit RandomResidual(std::mt19937& rng) {
        nbVar = 1 + rng() % 9;
        nbClause = rng() % 10;
        for (int c = 0; c < nbClause; c++) {
            cls.push();
            int size = 1 + rng() % 4;
            for (int k = 0; k < size; k++) cls.last().push(toLit(rng() % (2 * nbVar)));
        }
        manager.reset(new DynamicOccurrenceManager(cls, nbVar));
        value.assign(nbVar, -1);
        for (int v = 0; v < nbVar; v++)
            if (rng() % 3 == 0) {
                bool neg = rng() % 2;
                units.push(mkLit(v, neg));
                value[v] = !neg;
            }
        manager->preUpdate(units);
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

// Randomized check against a union-find over the residual formula.
TEST(Components, AgreeWithUnionFind) {
    std::mt19937 rng(777);
    for (int round = 0; round < 300; round++) {
        RandomResidual rr(rng);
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
        for (int c = 0; c < nbClause; c++) {
            bool sat = false;
            int first = -1;
            for (int k = 0; k < cls[c].size(); k++)
                if (value[var(cls[c][k])] == (int)!sign(cls[c][k])) sat = true;
            if (sat) continue;
            for (int k = 0; k < cls[c].size(); k++) {
                int w = var(cls[c][k]);
                if (value[w] >= 0) continue;
                if (first < 0) first = w;
                int a = find(first), b = find(w);
                if (a != b) {
                    parent[b] = a;
                    size[a] += size[b];
                }
            }
        }

        vec<int> set;
        for (int v = 0; v < nbVar; v++) set.push(v);
        std::shuffle((int*)set, (int*)set + set.size(), rng);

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

        // A random subset first: the call must leave nothing behind even
        // when the subset is not closed.
        vec<int> subset;
        for (int i = 0; i < set.size(); i++)
            if (rng() % 2) subset.push(set[i]);
        split(m, subset);

        Split got = split(m, set);
        ASSERT_EQ(got, exp) << "round " << round;

        // Each component, given back as the set, comes back whole.
        for (auto& comp : exp.comps) {
            vec<int> again;
            for (int v : comp) again.push(v);
            ASSERT_EQ(split(m, again), (Split{1, {comp}, {}, comp}));
        }
        m.postUpdate(rr.units);
    }
}

// The split under phases is the plain split, and tells whether every
// unsatisfied clause with an open variable has an open literal true under
// the phases.
TEST(Components, SplitUnderPhasesTellsWhetherThePhasesSatisfyTheClauses) {
    std::mt19937 rng(4242);
    int satisfiedRounds = 0, unsatisfiedRounds = 0;
    for (int round = 0; round < 400; round++) {
        RandomResidual rr(rng);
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
