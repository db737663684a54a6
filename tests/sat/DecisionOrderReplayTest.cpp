// A search that walks a recorded decision order must leave the solver exactly
// as a search over the rebuilt heap does: same trail, phases, activities,
// learnt clauses, watch lists and heap, conflicts during the walk included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "SatTestUtil.h"
#include "sat/Solver.h"

using namespace pmc;
using namespace sattest;

namespace {

// Everything a later search or the counters may read.
void expectSameState(Solver& a, Solver& b, const char* where) {
    SCOPED_TRACE(where);
    ASSERT_EQ(a.ok, b.ok);
    ASSERT_EQ(a.nAssigns(), b.nAssigns());
    for (int i = 0; i < a.nAssigns(); i++) ASSERT_EQ(a.trail[i], b.trail[i]);
    ASSERT_EQ(a.decisionLevel(), b.decisionLevel());
    ASSERT_EQ(a.conflicts, b.conflicts);
    for (Var v = 0; v < a.nVars(); v++) {
        ASSERT_EQ(a.polarity[v], b.polarity[v]) << "var " << v;
        ASSERT_EQ(a.activity[v], b.activity[v]) << "var " << v;
    }
    ASSERT_EQ(a.nLearnts(), b.nLearnts());
    for (int i = 0; i < a.nLearnts(); i++) {
        const Clause& x = a.ca[a.learnts[i]];
        const Clause& y = b.ca[b.learnts[i]];
        ASSERT_EQ(x.size(), y.size());
        for (int k = 0; k < x.size(); k++) ASSERT_EQ(x[k], y[k]);
    }
    for (int code = 0; code < 2 * a.nVars(); code++) {
        const vec<Watcher>& wa = a.watches[toLit(code)];
        const vec<Watcher>& wb = b.watches[toLit(code)];
        ASSERT_EQ(wa.size(), wb.size()) << "literal " << code;
        for (int k = 0; k < wa.size(); k++) {
            ASSERT_EQ(wa[k].cref, wb[k].cref);
            ASSERT_EQ(wa[k].blocker, wb[k].blocker);
        }
    }
    ASSERT_EQ(a.order_heap.size(), b.order_heap.size());
    for (int i = 0; i < a.order_heap.size(); i++) ASSERT_EQ(a.order_heap[i], b.order_heap[i]);
}

}  // namespace

// Pairs of solvers on random formulas near the satisfiability threshold, the
// way the model counter uses them: per round a component (a shuffled subset
// of the variables), a decision literal of it on top of other assumptions,
// then its negation. `a` walks the component sorted by activity in the first
// search when no two activities tie, and records the heap's order otherwise,
// then walks that order in the second search; `b` rebuilds the heap both
// times. Half the formulas start with activities full of ties, the other
// half with distinct ones (conflicts then bump some of them alike).
TEST(DecisionOrderReplay, WalkLeavesTheSolverAsTheHeapSearchDoes) {
    int replays = 0, replaysWithConflict = 0, replaysUnsat = 0;
    int sortedWalks = 0, sortedWalksWithConflict = 0, recordings = 0, filtered = 0;
    for (int seed = 0; seed < 300; seed++) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        int n = 10 + seed % 9;
        Formula f = random3Sat(rng, n, (int)(n * (3.6 + (seed % 7) * 0.15)));
        Solver a, b;
        if (!load(a, n, f) || !load(b, n, f)) continue;
        for (Solver* s : {&a, &b}) {
            s->remove_satisfied = false;
            s->heapRebuiltBeforeSolve = true;
        }
        if (!a.solveWithAssumptions()) continue;
        ASSERT_TRUE(b.solveWithAssumptions());
        std::vector<double> act(n);
        for (int v = 0; v < n; v++) act[v] = seed % 2 ? v + 0.5 : (double)(rng() % 3);
        if (seed % 2) std::shuffle(act.begin(), act.end(), rng);
        for (int v = 0; v < n; v++) a.activity[v] = b.activity[v] = act[v];

        vec<int> order, wide, all;
        for (int v = 0; v < n; v++) all.push(v);
        for (int round = 0; round < 6 && a.ok; round++) {
            std::vector<int> vars(n);
            for (int v = 0; v < n; v++) vars[v] = v;
            std::shuffle(vars.begin(), vars.end(), rng);
            int outside = (int)(rng() % 3);
            vec<int> component;
            for (int i = outside; i < n; i++) component.push(vars[i]);
            for (Solver* s : {&a, &b}) {
                s->cancelUntil(0);
                s->assumptions.clear();
                for (int i = 0; i < outside; i++) s->assumptions.push(mkLit(vars[i], (rng() & 1) != 0));
            }
            // The same signs in both solvers: redraw them from a.
            for (int i = 0; i < outside; i++) b.assumptions[i] = a.assumptions[i];
            Lit l = mkLit(component[(int)(rng() % component.size())], (rng() & 1) != 0);

            a.assumptions.push(l);
            b.assumptions.push(l);
            // In odd rounds the order is taken, where it can be, from the
            // sorted order of all the variables.
            uint64_t epoch = a.heapEpoch;
            bool sorted = false;
            if (round % 2 && a.sortedDecisionOrder(all, wide)) {
                sorted = a.filteredDecisionOrder(component, wide, order);
                ASSERT_TRUE(sorted);
                filtered++;
            } else
                sorted = a.sortedDecisionOrder(component, order);
            if (sorted) {
                a.replayDecisionOrder(component, order);
            } else {
                a.rebuildWithConnectedComponent(component);
                a.recordDecisionOrder(order);
                recordings++;
            }
            b.rebuildWithConnectedComponent(component);
            uint64_t firstConflicts = a.conflicts;
            bool sa = a.solveWithAssumptions();
            bool ready = sa && a.heapEpoch == epoch;
            ASSERT_EQ(sa, b.solveWithAssumptions());
            expectSameState(a, b, sorted ? "first branch, sorted walk" : "first branch");
            if (sorted) {
                sortedWalks++;
                if (a.conflicts > firstConflicts) sortedWalksWithConflict++;
            }
            if (ready) {
                ASSERT_EQ(order.size(), component.size());
            }

            for (Solver* s : {&a, &b}) {
                s->assumptions.pop();
                s->cancelUntil(s->assumptions.size());
                s->assumptions.push(~l);
            }
            uint64_t conflicts = a.conflicts;
            bool replay = ready && a.heapEpoch == epoch;
            if (replay)
                a.replayDecisionOrder(component, order);
            else
                a.rebuildWithConnectedComponent(component);
            b.rebuildWithConnectedComponent(component);
            sa = a.solveWithAssumptions();
            ASSERT_EQ(sa, b.solveWithAssumptions());
            expectSameState(a, b, "second branch");
            if (replay) {
                replays++;
                if (a.conflicts > conflicts) replaysWithConflict++;
                if (!sa) replaysUnsat++;
            }
        }
    }
    // Each way a walk can end was met.
    EXPECT_GT(sortedWalks, 200);
    EXPECT_GT(filtered, 100);
    EXPECT_GT(sortedWalksWithConflict, 20);
    EXPECT_GT(recordings, 200);
    EXPECT_GT(replays, 200);
    EXPECT_GT(replaysWithConflict, 20);
    EXPECT_GT(replaysUnsat, 5);
}

// The order is given up when anything may have changed it.
TEST(DecisionOrderReplay, EpochMovesWithActivityAndHeapChanges) {
    Solver s;
    load(s, 4, {{1, 2}, {-1, 3}});
    uint64_t e = s.heapEpoch;
    s.varBumpActivity(0);
    EXPECT_GT(s.heapEpoch, e);
    e = s.heapEpoch;
    s.varBumpActivities(0, 4);
    EXPECT_GT(s.heapEpoch, e);
    e = s.heapEpoch;
    s.bumpActivity(1, 1.0);  // counted by its caller
    EXPECT_EQ(s.heapEpoch, e);
    s.setDecisionVar(2, true);
    EXPECT_GT(s.heapEpoch, e);
    e = s.heapEpoch;
    s.rebuildOrderHeap();
    EXPECT_GT(s.heapEpoch, e);
    e = s.heapEpoch;
    // Backtracking refills the heap unless the caller rebuilds it.
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(4));
    s.cancelUntil(0);
    EXPECT_GT(s.heapEpoch, e);
    e = s.heapEpoch;
    s.heapRebuiltBeforeSolve = true;
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(4));
    s.cancelUntil(0);
    EXPECT_EQ(s.heapEpoch, e);

    // A conflict analysed outside a search (as probing does) bumps activities.
    Solver p;
    load(p, 3, {{-1, 2}, {-1, -2}});
    p.heapRebuiltBeforeSolve = true;
    p.newDecisionLevel();
    p.uncheckedEnqueue(lit(1));
    CRef confl = p.propagate();
    ASSERT_NE(confl, CRef_Undef);
    e = p.heapEpoch;
    vec<Lit> learnt;
    int level;
    p.analyzeLastUIP(confl, learnt, level);
    EXPECT_GT(p.heapEpoch, e);
}

// The sorted order is the list by decreasing activity, and is refused when
// two activities tie (the heap's layout would decide between them) or when
// the list is too long to be worth sorting; a part of a sorted list keeps its
// order. While failures lead, only one call in 16 tries.
TEST(DecisionOrderReplay, SortedOrderOnlyWithoutTies) {
    Solver s;
    load(s, 200, {{1, 2}});
    for (Var v = 0; v < 200; v++) s.activity[v] = 1000.0 - v * 1.5;
    s.activity[3] = 2000.0;
    auto fill = [](vec<int>& l, std::vector<int> vs) {
        for (int v : vs) l.push(v);
    };
    auto asVector = [](const vec<int>& l) {
        std::vector<int> r;
        for (int i = 0; i < l.size(); i++) r.push_back(l[i]);
        return r;
    };
    vec<int> order, four, all, hundred, wide, part;
    fill(four, {5, 3, 0, 9});
    ASSERT_TRUE(s.sortedDecisionOrder(four, order));  // by insertion
    EXPECT_EQ(asVector(order), (std::vector<int>{3, 0, 5, 9}));

    for (Var v = 0; v < 200; v++) all.push(v);
    EXPECT_FALSE(s.sortedDecisionOrder(all, order));  // distinct, but long
    for (Var v = 0; v < 100; v++) hundred.push(v);
    ASSERT_TRUE(s.sortedDecisionOrder(hundred, order));  // by the library's sort
    EXPECT_EQ(order.size(), 100);
    for (int i = 1; i < order.size(); i++) EXPECT_GT(s.activity[order[i - 1]], s.activity[order[i]]);

    // From a wider sorted order: the same order, unless a variable is missing.
    fill(wide, {3, 0, 5, 9, 7});
    fill(part, {9, 3, 7});
    ASSERT_TRUE(s.filteredDecisionOrder(part, wide, order));
    EXPECT_EQ(asVector(order), (std::vector<int>{3, 9, 7}));
    part.push(11);
    EXPECT_FALSE(s.filteredDecisionOrder(part, wide, order));

    // Ties, found by either sort; the score goes from 2 to -1.
    s.activity[99] = s.activity[40];
    EXPECT_FALSE(s.sortedDecisionOrder(hundred, order));
    s.activity[9] = s.activity[5];
    EXPECT_FALSE(s.sortedDecisionOrder(four, order));
    s.activity[9] = 0.0;
    s.activity[5] = -0.0;  // equal as numbers: still a tie
    EXPECT_FALSE(s.sortedDecisionOrder(four, order));

    // Failures lead: 15 calls skip the sort, the 16th sorts.
    s.activity[5] = 1000.0 - 5 * 1.5;
    for (int i = 0; i < 15; i++) EXPECT_FALSE(s.sortedDecisionOrder(four, order)) << i;
    EXPECT_TRUE(s.sortedDecisionOrder(four, order));
    EXPECT_TRUE(s.sortedDecisionOrder(four, order));  // the score is back at 0
}
