// CDCL search and the solver services on small hand-made formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SatTestUtil.h"
#include "options/Options.h"
#include "sat/Solver.h"

using namespace pmc;
using namespace sattest;

namespace {

// Reaches the protected registry of the option framework.
struct OptionRegistry : Option {
    static vec<Option*>& list() { return getOptionList(); }
};

void parseOne(const char* arg) {
    std::string prog = "prog", a = arg;
    char* argv[] = {&prog[0], &a[0], nullptr};
    int argc = 2;
    parseOptions(argc, argv);
}

}  // namespace

TEST(SolverOptions, CoreOptionsAreRegisteredInTableOrder) {
    std::vector<std::string> expected = {"var-decay", "cla-decay", "rnd-freq", "rnd-seed", "ccmin-mode", "phase-saving",
                                         "rnd-init", "luby", "rfirst", "rinc", "gc-frac"};
    std::vector<std::string> found;
    vec<Option*>& opts = OptionRegistry::list();
    for (int i = 0; i < opts.size(); i++)
        for (const auto& e : expected)
            if (e == opts[i]->getName()) found.push_back(e);
    EXPECT_EQ(found, expected);
}

TEST(SolverOptions, DefaultsAreCopiedIntoTheSolver) {
    Solver s;
    EXPECT_EQ(s.var_decay, 0.95);
    EXPECT_EQ(s.clause_decay, 0.999);
    EXPECT_EQ(s.random_var_freq, 0.0);
    EXPECT_EQ(s.random_seed, 91648253.0);
    EXPECT_EQ(s.ccmin_mode, 2);
    EXPECT_EQ(s.phase_saving, 2);
    EXPECT_FALSE(s.rnd_init_act);
    EXPECT_TRUE(s.luby_restart);
    EXPECT_EQ(s.restart_first, 100);
    EXPECT_EQ(s.restart_inc, 2.0);
    EXPECT_EQ(s.garbage_frac, 0.2);
    EXPECT_EQ(s.learntsize_factor, 1.0 / 3.0);
    EXPECT_EQ(s.learntsize_inc, 1.1);
    EXPECT_EQ(s.learntsize_adjust_start_confl, 100);
    EXPECT_EQ(s.learntsize_adjust_inc, 1.5);
    EXPECT_TRUE(s.ok);
    EXPECT_TRUE(s.remove_satisfied);
    EXPECT_FALSE(s.needModel);
    EXPECT_EQ(s.stampInTheHeap, 0);
    EXPECT_EQ(s.conflict_budget, -1);
    EXPECT_EQ(s.simpDB_assigns, -1);
}

TEST(SolverOptions, ParsedValuesReachNewSolvers) {
    parseOne("-ccmin-mode=1");
    parseOne("-no-luby");
    parseOne("-rinc=1.5");
    Solver s(solverOptionsFromCommandLine());
    EXPECT_EQ(s.ccmin_mode, 1);
    EXPECT_FALSE(s.luby_restart);
    EXPECT_EQ(s.restart_inc, 1.5);
    // A solver built without them never reads the command line.
    Solver plain;
    EXPECT_EQ(plain.ccmin_mode, 2);
    EXPECT_TRUE(plain.luby_restart);
    EXPECT_EQ(plain.restart_inc, 2);
    parseOne("-ccmin-mode=2");
    parseOne("-luby");
    parseOne("-rinc=2");
}

TEST(SolverOptionsDeathTest, OutOfRangeValuesAreRejected) {
    EXPECT_EXIT(parseOne("-ccmin-mode=3"), ::testing::ExitedWithCode(1), "too large for option \"ccmin-mode\"");
    EXPECT_EXIT(parseOne("-var-decay=1"), ::testing::ExitedWithCode(1), "too large for option \"var-decay\"");
    EXPECT_EXIT(parseOne("-rinc=1"), ::testing::ExitedWithCode(1), "too small for option \"rinc\"");
}

TEST(Solver, NewVarInitialState) {
    Solver s;
    Var v = s.newVar(true, true);
    Var w = s.newVar(false, false);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(s.nVars(), 2);
    EXPECT_EQ(s.value(v), l_Undef);
    EXPECT_EQ(s.polarity[v], 1);
    EXPECT_EQ(s.polarity[w], 0);
    EXPECT_TRUE(s.order_heap.inHeap(v));
    EXPECT_FALSE(s.order_heap.inHeap(w));  // not a decision variable
    EXPECT_EQ(s.activity[v], 0.0);
    EXPECT_EQ(s.scoreActivity[v], 0.0);
    EXPECT_GE(s.trail.capacity(), 2);

    // Once a component was stamped, new variables are not eligible.
    vec<int> comp;
    comp.push(v);
    s.rebuildWithConnectedComponent(comp);
    Var x = s.newVar(true, true);
    EXPECT_FALSE(s.order_heap.inHeap(x));
    EXPECT_EQ(s.inTheHeap[x], 0);
}

TEST(Solver, AddClauseCases) {
    struct Case {
        const char* what;
        Formula before;  // added first
        std::vector<int> clause;
        bool result;
        int stored;  // clauses kept in s.clauses afterwards
        bool ok;
    };
    std::vector<Case> cases = {
        {"tautology", {}, {1, -1, 2}, true, 0, true},
        {"duplicate literals collapse", {}, {2, 1, 2, 1}, true, 1, true},
        {"true literal satisfies", {{3}}, {1, 3}, true, 0, true},
        {"false literals dropped to a unit", {{-3}}, {3, 1}, true, 0, true},
        {"empty clause", {}, {}, false, 0, false},
        {"all literals false", {{-1}, {-2}}, {1, 2}, false, 0, false},
        {"unit against a false literal", {{-1}}, {1}, false, 0, false},
        {"long clause", {}, {3, -2, 1}, true, 1, true},
    };
    for (const auto& c : cases) {
        Solver s;
        load(s, 3, c.before);
        vec<Lit> ps;
        for (int d : c.clause) ps.push(lit(d));
        EXPECT_EQ(s.addClause_(ps), c.result) << c.what;
        EXPECT_EQ(s.nClauses(), c.stored) << c.what;
        EXPECT_EQ(s.ok, c.ok) << c.what;
    }
}

TEST(Solver, AddClauseSortsTheStoredClause) {
    Solver s;
    load(s, 3, {{3, -2, 1, 3}});
    const Clause& c = s.ca[s.clauses[0]];
    ASSERT_EQ(c.size(), 3);
    EXPECT_EQ(c[0], lit(1));
    EXPECT_EQ(c[1], lit(-2));
    EXPECT_EQ(c[2], lit(3));
}

TEST(Solver, UnitClauseIsPropagatedAtOnce) {
    Solver s;
    load(s, 4, {{-1, 2}, {-2, 3}, {-3, -4, 1}});
    add(s, {1});
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.value(lit(2)), l_True);
    EXPECT_EQ(s.value(lit(3)), l_True);
    EXPECT_EQ(s.value(4 - 1), l_Undef);
    EXPECT_EQ(s.nAssigns(), 3);
    EXPECT_EQ(s.level(1), 0);
    EXPECT_EQ(s.ca[s.reason(2)][0], lit(3));  // the implied literal is at position 0
    add(s, {-3});
    EXPECT_FALSE(s.ok);
    vec<Lit> ps;
    ps.push(lit(4));
    EXPECT_FALSE(s.addClause_(ps));  // nothing more once ok is false
    EXPECT_EQ(s.solve_(false, 0), l_False);
}

TEST(Solver, PropagationFindsTheConflictingClause) {
    Solver s;
    load(s, 4, {{-1, 2}, {-1, 3}, {-2, -3, 4}, {-4, -2}});
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(1));
    CRef confl = s.propagate();
    ASSERT_NE(confl, CRef_Undef);
    const Clause& c = s.ca[confl];
    for (int i = 0; i < c.size(); i++) EXPECT_EQ(s.value(c[i]), l_False);
    EXPECT_EQ(s.qhead, s.trail.size());
    EXPECT_GE(s.propagations, 1u);

    vec<Lit> learnt;
    int bt;
    s.analyze(confl, learnt, bt);
    ASSERT_EQ(learnt.size(), 1);
    EXPECT_EQ(learnt[0], lit(-1));
    EXPECT_EQ(bt, 0);
    for (int v = 0; v < s.nVars(); v++) EXPECT_EQ(s.seen[v], 0);
    EXPECT_GT(s.scoreActivity[0], 0.0);
}

TEST(Solver, BlockerKeepsSatisfiedClausesUntouched) {
    Solver s;
    load(s, 3, {{1, 2, 3}});
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(2));   // the blocker of the watcher in the list of -1
    s.uncheckedEnqueue(lit(-1));  // visits that list
    EXPECT_EQ(s.propagate(), CRef_Undef);
    const Clause& c = s.ca[s.clauses[0]];
    EXPECT_EQ(c[0], lit(1));  // not swapped: the clause was never looked at
    EXPECT_EQ(s.watches[lit(-1)].size(), 1);
}

TEST(Solver, Luby) {
    std::vector<double> expected = {1, 1, 2, 1, 1, 2, 4, 1, 1, 2, 1, 1, 2, 4, 8};
    for (int x = 0; x < (int)expected.size(); x++) EXPECT_EQ(Solver::luby(2, x), expected[x]) << x;
    EXPECT_EQ(Solver::luby(1.5, 6), 2.25);
}

TEST(Solver, Drand) {
    double seed = 91648253;
    double r = Solver::drand(seed);
    double expectSeed = 91648253.0 * 1389796;
    expectSeed -= (double)(int)(expectSeed / 2147483647) * 2147483647;
    EXPECT_EQ(seed, expectSeed);
    EXPECT_EQ(r, expectSeed / 2147483647);
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 1.0);
}

TEST(Solver, VarBumpActivityCountsAndRescales) {
    Solver s;
    load(s, 3, {});
    s.varBumpActivity(1);
    s.varBumpActivity(1);
    EXPECT_EQ(s.scoreActivity[1], 2.0);
    EXPECT_EQ(s.activity[1], 2.0);
    EXPECT_EQ(s.order_heap[0], 1);  // moved to the top
    s.bumpActivity(2, 1e101);
    EXPECT_EQ(s.scoreActivity[2], 1.0);
    EXPECT_LT(s.activity[2], 1e100);
    EXPECT_NEAR(s.activity[2], 10.0, 1e-9);
    EXPECT_NEAR(s.var_inc, 1e-100, 1e-110);
    EXPECT_EQ(s.order_heap[0], 2);
}

TEST(Solver, CancelUntilSavesPhasesAndRefillsTheHeap) {
    for (int ps = 0; ps <= 2; ps++) {
        Solver s;
        s.phase_saving = ps;
        load(s, 4, {{-1, 2}});
        s.newDecisionLevel();
        s.uncheckedEnqueue(lit(3));
        s.newDecisionLevel();
        s.uncheckedEnqueue(lit(1));
        s.propagate();
        while (s.order_heap.size() > 0) s.order_heap.removeMin();
        s.cancelUntil(0);
        EXPECT_EQ(s.decisionLevel(), 0);
        EXPECT_EQ(s.nAssigns(), 0);
        EXPECT_EQ(s.qhead, 0);
        for (int v = 0; v < 3; v++) EXPECT_TRUE(s.order_heap.inHeap(v));
        // Variables are true, so a saved phase is 0; the default is 1.
        EXPECT_EQ(s.polarity[2], ps == 2 ? 0 : 1) << ps;  // decision of level 1
        EXPECT_EQ(s.polarity[0], ps == 2 ? 0 : 1) << ps;  // decision of the deepest level
        EXPECT_EQ(s.polarity[1], ps >= 1 ? 0 : 1) << ps;  // implied at the deepest level
    }
}

TEST(Solver, PickBranchLitHonoursPolarityAndInsistTrue) {
    Solver s;
    load(s, 2, {});
    s.varBumpActivity(1);
    EXPECT_EQ(s.pickBranchLit(), lit(-2));
    s.setInsistTruePolarity(0, true);
    EXPECT_EQ(s.pickBranchLit(), lit(1));
    EXPECT_EQ(s.pickBranchLit(), lit_Undef);
    s.getPolarity()[1] = 0;
    s.insertVarOrder(1);
    EXPECT_EQ(s.pickBranchLit(), lit(2));
}

TEST(Solver, StampedComponentRestrictsDecisions) {
    // Two independent parts: variables 1-3 and 4-6.
    Formula f = {{1, 2}, {-1, 3}, {-2, -3}, {4, 5}, {-4, 6}, {-5, -6}, {4, -6}};
    Solver s;
    load(s, 6, f);
    s.setNeedModel(true);
    vec<int> comp;
    comp.push(0);
    comp.push(1);
    comp.push(2);
    s.rebuildWithConnectedComponent(comp);
    EXPECT_EQ(s.stampInTheHeap, 1);
    EXPECT_EQ(s.order_heap.size(), 3);
    EXPECT_FALSE(s.order_heap.inHeap(3));
    ASSERT_TRUE(s.solveWithAssumptions());
    for (int v = 0; v < 3; v++) EXPECT_NE(s.model[v], l_Undef);
    for (int v = 3; v < 6; v++) EXPECT_EQ(s.model[v], l_Undef) << v;
    for (int v = 3; v < 6; v++) EXPECT_FALSE(s.order_heap.inHeap(v));

    // rebuildOrderHeap keeps to the stamp as well.
    s.rebuildOrderHeap();
    EXPECT_EQ(s.order_heap.size(), 3);

    // Nothing eligible: satisfiable at once, everything unassigned, although
    // the heap still holds the variables of the old component.
    s.stampInTheHeap++;
    EXPECT_GT(s.order_heap.size(), 0);
    EXPECT_EQ(s.solve_(false, 0), l_True);
    for (int v = 0; v < 6; v++) EXPECT_EQ(s.model[v], l_Undef);
    EXPECT_EQ(s.solve_(true, 0), l_True);
    EXPECT_EQ(s.order_heap.size(), 0);

    // When the stamps wrap, the old ones are cleared: a variable stamped
    // long ago must not become a candidate of a fresh component.
    s.stampInTheHeap = ~0u;
    s.inTheHeap[4] = 1;
    vec<int> other;
    other.push(3);
    s.rebuildWithConnectedComponent(other);
    EXPECT_EQ(s.stampInTheHeap, 1u);
    EXPECT_EQ(s.inTheHeap[3], 1u);
    EXPECT_EQ(s.inTheHeap[4], 0u);
    EXPECT_EQ(s.order_heap.size(), 1);
}

TEST(Solver, AssumptionLevelsAfterSatisfiableAnswer) {
    Solver s;
    // 3 is forced by 1; 5 is true at level 0.
    load(s, 6, {{-1, 3}, {5}, {2, 4, 6}, {-2, -4}});
    s.assumptions.push(lit(1));
    s.assumptions.push(lit(3));   // already true: an empty level
    s.assumptions.push(lit(5));   // true at level 0: an empty level
    s.assumptions.push(lit(-6));
    ASSERT_TRUE(s.solveWithAssumptions());
    ASSERT_EQ(s.decisionLevel(), 4);
    EXPECT_EQ(s.trail[s.trail_lim[0]], lit(1));
    EXPECT_EQ(s.trail_lim[1], s.trail_lim[2]);
    EXPECT_EQ(s.trail_lim[2], s.trail_lim[3]);
    EXPECT_EQ(s.trail[s.trail_lim[3]], lit(-6));
    EXPECT_EQ(s.trail.size(), s.trail_lim[3] + 1);  // nothing above the assumptions
    EXPECT_TRUE(s.model.size() == 0);               // needModel is off

    // The same question again starts from this trail and says the same.
    EXPECT_TRUE(s.solveWithAssumptions());
    EXPECT_EQ(s.decisionLevel(), 4);

    // Withdrawing the last assumption removes exactly its level.
    s.assumptions.pop();
    s.cancelUntil(s.assumptions.size());
    EXPECT_EQ(s.decisionLevel(), 3);
    EXPECT_EQ(s.value(lit(6)), l_Undef);
    EXPECT_EQ(s.value(lit(3)), l_True);
}

TEST(Solver, FalseAssumptionAnswersFalseButKeepsOk) {
    Solver s;
    s.setNeedModel(true);
    load(s, 4, {{-1}, {-2, -3}});
    s.assumptions.push(lit(1));  // false at level 0
    EXPECT_EQ(s.solve_(false, 0), l_False);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.model.size(), 0);

    s.assumptions.clear();
    s.cancelUntil(0);
    s.assumptions.push(lit(2));
    s.assumptions.push(lit(3));  // made false by the first assumption
    EXPECT_EQ(s.solve_(false, 0), l_False);
    EXPECT_TRUE(s.ok);
    EXPECT_EQ(s.decisionLevel(), 1);  // the earlier assumption stays placed
    EXPECT_EQ(s.trail[s.trail_lim[0]], lit(2));
    EXPECT_EQ(s.model.size(), 0);

    s.assumptions.pop();
    EXPECT_EQ(s.solve_(false, 0), l_True);
    EXPECT_EQ(s.model.size(), 4);
}

TEST(Solver, SolveUpToDecisionsStopsAtTheAssumptionLevel) {
    Solver s;
    // 1 forces 3; 2, 4 and 6 are left for decisions.
    load(s, 6, {{-1, 3}, {2, 4, 6}, {-2, -4}, {-3, -5}});
    uint64_t conflicts = s.conflicts;
    s.assumptions.push(lit(1));
    EXPECT_TRUE(s.solveUpToDecisions());
    EXPECT_EQ(s.decisionLevel(), 1);
    EXPECT_EQ(s.value(lit(3)), l_True);
    EXPECT_EQ(s.value(lit(-5)), l_True);  // propagated at the assumption's level
    EXPECT_EQ(s.value(lit(2)), l_Undef);
    EXPECT_EQ(s.conflicts, conflicts);

    // The full search goes on from there, and ends at the same level.
    EXPECT_TRUE(s.solveWithAssumptions());
    EXPECT_EQ(s.decisionLevel(), 1);

    // Conflicting assumptions answer false, as the full search does, and
    // leave the solver usable.
    Solver conflict;
    load(conflict, 3, {{-1, 2}, {-1, -2}, {3}});
    conflict.assumptions.push(lit(1));
    EXPECT_FALSE(conflict.solveUpToDecisions());
    EXPECT_TRUE(conflict.ok);
    // A false assumption reached only after a conflict was learnt from.
    Solver learnt;
    load(learnt, 3, {{-1, 2}, {-1, -2}});
    learnt.assumptions.push(lit(3));
    learnt.assumptions.push(lit(1));
    EXPECT_FALSE(learnt.solveUpToDecisions());

    // Stopping leaves nothing behind: the next full search runs to its end.
    Solver again;
    load(again, 4, {{1, 2}, {3, 4}});
    EXPECT_TRUE(again.solveUpToDecisions());
    again.setNeedModel(true);
    EXPECT_EQ(again.solve_(false, 0), l_True);
    EXPECT_EQ(again.model.size(), 4);
}

TEST(Solver, DecisionsFollowPhasesUnlessAVariableInsists) {
    Solver s;
    load(s, 3, {});
    EXPECT_TRUE(s.decisionsFollowPhases());
    s.setInsistTruePolarity(1, true);
    s.setInsistTruePolarity(1, true);  // set twice, counted once
    s.setInsistTruePolarity(2, true);
    EXPECT_FALSE(s.decisionsFollowPhases());
    s.setInsistTruePolarity(1, false);
    EXPECT_FALSE(s.decisionsFollowPhases());
    s.setInsistTruePolarity(2, false);
    EXPECT_TRUE(s.decisionsFollowPhases());
}

TEST(Solver, LevelZeroRefutationClearsOk) {
    Solver s;
    load(s, 2, {{1, 2}, {1, -2}, {-1, 2}, {-1, -2}});
    EXPECT_EQ(s.solve_(false, 0), l_False);
    EXPECT_FALSE(s.ok);
    EXPECT_EQ(s.decisionLevel(), 0);
    EXPECT_FALSE(s.solveWithAssumptions());
}

TEST(Solver, SearchRestartsOnlyAboveTheAssumptions) {
    // Pigeon-hole 4 into 3: needs many conflicts.
    Formula php;
    auto x = [](int p, int h) { return p * 3 + h + 1; };
    for (int p = 0; p < 4; p++) php.push_back({x(p, 0), x(p, 1), x(p, 2)});
    for (int h = 0; h < 3; h++)
        for (int p = 0; p < 4; p++)
            for (int q = p + 1; q < 4; q++) php.push_back({-x(p, h), -x(q, h)});
    {
        Solver s;
        load(s, 12, php);
        s.max_learnts = 1e9;
        EXPECT_EQ(s.search(-1), l_False);  // a negative limit never restarts
        EXPECT_GT(s.conflicts, 5u);
    }
    {
        Solver s;
        load(s, 12, php);
        s.max_learnts = 1e9;
        EXPECT_EQ(s.search(2), l_Undef);  // restarts after two conflicts
        EXPECT_EQ(s.conflicts, 2u);
        EXPECT_EQ(s.decisionLevel(), 0);
    }
    {
        // A restart goes back to the assumption level, not below.
        Solver s;
        load(s, 13, php);
        s.max_learnts = 1e9;
        s.assumptions.push(lit(13));
        EXPECT_EQ(s.search(2), l_Undef);
        EXPECT_EQ(s.decisionLevel(), 1);
        EXPECT_EQ(s.trail[s.trail_lim[0]], lit(13));
    }
    {
        // Every decision is an assumption: the limit is passed at the
        // assumption levels, where no restart happens.
        Solver s;
        load(s, 3, {{-1, -2, 3}, {-1, -2, -3}});
        s.max_learnts = 1e9;
        s.assumptions.push(lit(1));
        s.assumptions.push(lit(2));
        EXPECT_EQ(s.search(0), l_False);
        EXPECT_EQ(s.conflicts, 1u);
        EXPECT_TRUE(s.ok);
        EXPECT_EQ(s.decisionLevel(), 1);
        EXPECT_EQ(s.value(lit(2)), l_False);  // learnt (-1 -2) asserted at level 1
    }
}

namespace {

// Learnt clauses added by hand, identified by their first literal (the
// references change when the arena is compacted).
CRef addLearnt(Solver& s, std::initializer_list<int> c, float act) {
    vec<Lit> ps;
    for (int d : c) ps.push(lit(d));
    CRef cr = s.ca.alloc(ps, true);
    s.ca[cr].activity() = act;
    s.learnts.push(cr);
    s.attachClause(cr);
    return cr;
}

std::vector<int> learntHeads(Solver& s) {
    std::vector<int> heads;
    for (int i = 0; i < s.learnts.size(); i++) heads.push_back(dimacs(s.ca[s.learnts[i]][0]));
    return heads;
}

}  // namespace

TEST(Solver, ReduceDBRemovesTheLeastActiveHalf) {
    Solver s;
    load(s, 12, {});
    addLearnt(s, {1, 2, 3}, 4);
    addLearnt(s, {-1, 2, 3}, 1);
    addLearnt(s, {-2, 1, 3}, 3);
    addLearnt(s, {-3, 1, 2}, 2);
    s.reduceDB();
    EXPECT_EQ(learntHeads(s), (std::vector<int>{-2, 1}));  // kept in sorted order
    EXPECT_EQ(s.learnts_literals, 6u);
}

TEST(Solver, ReduceDBKeepsBinaryAndLockedClauses) {
    Solver s;
    load(s, 12, {});
    addLearnt(s, {4, 5}, 0);
    addLearnt(s, {-4, 6}, 0);
    CRef lockedC = addLearnt(s, {7, 8, 9}, 0);
    addLearnt(s, {10, 11, 12}, 0.5f);
    addLearnt(s, {-10, 11, 12}, 0.1f);  // below cla_inc / 6, past the half
    addLearnt(s, {11, -10, -12}, 5);
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(-8));
    s.uncheckedEnqueue(lit(-9));
    EXPECT_EQ(s.propagate(), CRef_Undef);
    ASSERT_TRUE(s.locked(s.ca[lockedC]));
    s.reduceDB();
    // Sorted: long clauses by activity (locked 0, 0.1, 0.5, 5), binaries last.
    // Half of 6 = 3: positions 0..2 go unless locked; 0.1 < 1/6 goes anyway.
    std::vector<int> heads = learntHeads(s);
    ASSERT_EQ(heads.size(), 4u);
    std::sort(heads.begin() + 2, heads.end());  // equal binaries: any order
    EXPECT_EQ(heads, (std::vector<int>{7, 11, -4, 4}));
    EXPECT_EQ(s.value(lit(7)), l_True);
    EXPECT_EQ(dimacs(s.ca[s.reason(6)][0]), 7);  // the reason survived compaction
}

TEST(Solver, SimplifyRemovesSatisfiedClausesUnlessAsked) {
    for (bool rs : {true, false}) {
        Solver s;
        s.remove_satisfied = rs;
        load(s, 4, {{1, 2, 3}, {-1, 2, 4}, {2, 3, 4}, {-2, 3, 4}});
        add(s, {1});
        EXPECT_TRUE(s.simplify());
        EXPECT_EQ(s.nClauses(), rs ? 3 : 4) << rs;
        EXPECT_EQ(s.simpDB_assigns, s.nAssigns());
        EXPECT_EQ(s.simpDB_props, (int64_t)s.clauses_literals);
        EXPECT_FALSE(s.order_heap.inHeap(0));  // assigned: left out of the rebuilt heap
    }
}

TEST(Solver, CollectUnit) {
    Solver s;
    load(s, 4, {{-1, -2}});
    vec<int> vars;
    for (int v = 0; v < 4; v++) vars.push(v);
    vec<Lit> units;
    units.push(lit(3));  // stale content is dropped
    s.collectUnit(vars, units);
    EXPECT_EQ(units.size(), 0);
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(1));
    s.propagate();
    s.collectUnit(vars, units);
    ASSERT_EQ(units.size(), 2);
    EXPECT_EQ(units[0], lit(1));
    EXPECT_EQ(units[1], lit(-2));
}

TEST(Solver, RemoveLearntKeepsOnlyLockedClauses) {
    Solver s;
    load(s, 6, {});
    s.garbage_frac = 1e9;  // no compaction: references stay comparable
    CRef a = addLearnt(s, {1, 2, 3}, 0);
    CRef b = addLearnt(s, {4, 5}, 0);
    CRef c = addLearnt(s, {-4, 6, 1}, 0);
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(-5));
    EXPECT_EQ(s.propagate(), CRef_Undef);
    ASSERT_EQ(s.reason(3), b);
    s.removeLearnt();
    ASSERT_EQ(s.learnts.size(), 1);
    EXPECT_EQ(s.learnts[0], b);
    EXPECT_EQ(s.learnts_literals, 2u);
    // Strict detach: no watcher of a deleted clause is left, without cleaning.
    for (int v = 0; v < s.nVars(); v++)
        for (int sg = 0; sg < 2; sg++) {
            vec<Watcher>& ws = s.watches[mkLit(v, sg)];
            for (int i = 0; i < ws.size(); i++) {
                EXPECT_NE(ws[i].cref, a);
                EXPECT_NE(ws[i].cref, c);
            }
        }

    // With the default fraction the arena is compacted afterwards.
    Solver t;
    load(t, 6, {});
    addLearnt(t, {1, 2, 3}, 0);
    addLearnt(t, {4, 5}, 0);
    t.removeLearnt();
    EXPECT_EQ(t.learnts.size(), 0);
    EXPECT_EQ(t.ca.wasted(), 0u);
    EXPECT_EQ(t.ca.size(), 0u);
}

TEST(Solver, MinimisationModes) {
    // A conflict whose first-UIP clause has a redundant literal: 2 implies 3,
    // and both reach the conflict.
    Formula f = {{-1, 3}, {-2, 3}, {-3, -4, 5}, {-4, -5, 6}, {-4, -3, -6, 7}, {-7, -5}};
    std::vector<uint32_t> models = allModels(7, f);
    std::vector<int> sizes;
    for (int mode = 0; mode <= 2; mode++) {
        Solver s;
        s.ccmin_mode = mode;
        load(s, 7, f);
        s.newDecisionLevel();
        s.uncheckedEnqueue(lit(1));
        ASSERT_EQ(s.propagate(), CRef_Undef);
        s.newDecisionLevel();
        s.uncheckedEnqueue(lit(4));
        CRef confl = s.propagate();
        ASSERT_NE(confl, CRef_Undef);
        vec<Lit> learnt;
        int bt;
        s.analyze(confl, learnt, bt);
        EXPECT_TRUE(implied(models, learnt, learnt.size())) << mode;
        EXPECT_EQ(s.value(learnt[0]), l_False);
        for (int i = 1; i < learnt.size(); i++) EXPECT_LT(s.level(var(learnt[i])), 2);
        if (learnt.size() > 1) {
            EXPECT_EQ(bt, s.level(var(learnt[1])));
        }
        for (int v = 0; v < s.nVars(); v++) EXPECT_EQ(s.seen[v], 0);
        sizes.push_back(learnt.size());
    }
    EXPECT_GE(sizes[0], sizes[1]);
    EXPECT_GE(sizes[1], sizes[2]);
}
