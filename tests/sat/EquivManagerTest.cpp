// Probing for literal equivalences, the last-UIP analysis and the insertion
// of asserting clauses below the current level.
#include <gtest/gtest.h>

#include <vector>

#include "SatTestUtil.h"
#include "sat/EquivManager.h"
#include "sat/Solver.h"

using namespace pmc;
using namespace sattest;

namespace {

std::vector<std::vector<int> > classesOf(ListPool<int>& equivVar) {
    std::vector<std::vector<int> > out;
    for (int i = 0; i < equivVar.size(); i++) {
        out.emplace_back();
        for (int j = 0; j < equivVar[i].size(); j++) out.back().push_back(equivVar[i][j]);
    }
    return out;
}

std::vector<std::vector<int> > search(Solver& s, std::vector<int> vars) {
    EquivManager em;
    em.initEquivManager(s.nVars());
    vec<int> v;
    for (int x : vars) v.push(x);
    ListPool<int> equivVar;
    em.searchEquiv(s, v, equivVar);
    for (int i = 0; i < em.markedVar.size(); i++) EXPECT_FALSE(em.markedVar[i]);
    return classesOf(equivVar);
}

}  // namespace

using Classes = std::vector<std::vector<int> >;

TEST(EquivManager, InitSizesTheMarks) {
    EquivManager em;
    em.initEquivManager(5);
    ASSERT_EQ(em.markedVar.size(), 5);
    for (int i = 0; i < 5; i++) EXPECT_FALSE(em.markedVar[i]);
}

TEST(EquivManager, EquivalentPairFormsOneClass) {
    // a = 0, b = 1: (-a | b) & (a | -b).
    Solver s;
    load(s, 2, {{-1, 2}, {1, -2}});
    EXPECT_EQ(search(s, {0, 1}), (Classes{{1, 0}}));  // [b, a]; b not probed again
    EXPECT_EQ(s.decisionLevel(), 0);
    EXPECT_EQ(s.nAssigns(), 0);
}

TEST(EquivManager, VariableForcedEitherWayJoinsTheClass) {
    // (-a | c) & (a | c): c is true under both literals of a.
    Solver s;
    load(s, 3, {{-1, 3}, {1, 3}});
    EXPECT_EQ(search(s, {0, 1, 2}), (Classes{{2, 0}}));
}

TEST(EquivManager, VariableThatPropagatesNothingGivesNoClass) {
    Solver s;
    load(s, 3, {{1, 2, 3}});
    EXPECT_EQ(search(s, {0, 1, 2}), Classes{});
    EXPECT_EQ(s.nAssigns(), 0);
    EXPECT_EQ(s.nLearnts(), 0);
}

TEST(EquivManager, FirstProbedVariableRepresentsItsClass) {
    // a <-> b and b <-> c: probing b first gives [a, c, b] (members in the
    // order the positive probe assigned them); a and c are not probed again.
    Solver s;
    load(s, 3, {{-1, 2}, {1, -2}, {-2, 3}, {2, -3}});
    EXPECT_EQ(search(s, {1, 0, 2}), (Classes{{0, 2, 1}}));
}

TEST(EquivManager, ConflictLeavesTheForcedLiteralOnTheTrail) {
    // d = 0 (assumption), a = 1, b = 2, e = 3, f = 4.
    // Under d, a leads to a conflict; with -a in place, e <-> f.
    Solver s;
    load(s, 5, {{-1, -2, 3}, {-2, -3}, {2, -4, 5}, {2, 4, -5}});
    s.assumptions.push(lit(1));
    ASSERT_TRUE(s.solveWithAssumptions());
    ASSERT_EQ(s.decisionLevel(), 1);
    ASSERT_EQ(s.value(lit(2)), l_Undef);

    Classes cls = search(s, {1, 3, 4});
    EXPECT_EQ(cls, (Classes{{4, 3}}));  // no class for a; then [f, e]
    EXPECT_EQ(s.decisionLevel(), 1);    // one level per assumption, as before
    EXPECT_EQ(s.value(lit(-2)), l_True);
    EXPECT_EQ(s.level(1), 1);  // fixed at the level of the assumption it depends on
    ASSERT_NE(s.reason(1), CRef_Undef);
    ASSERT_EQ(s.nLearnts(), 1);
    const Clause& c = s.ca[s.learnts[0]];
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c[0], lit(-2));
    EXPECT_EQ(c[1], lit(-1));
    EXPECT_EQ(s.trail[s.trail_lim[0]], lit(1));
}

TEST(EquivManager, ConflictWithoutAssumptionFixesALevelZeroUnit) {
    Solver s;
    load(s, 3, {{-1, 2}, {-1, -2}, {1, 3}});
    EXPECT_EQ(search(s, {0, 2}), Classes{});
    EXPECT_EQ(s.decisionLevel(), 0);
    EXPECT_EQ(s.value(lit(-1)), l_True);
    EXPECT_EQ(s.value(lit(3)), l_True);  // propagated after the insertion
    EXPECT_EQ(s.level(0), 0);
    EXPECT_EQ(s.nLearnts(), 0);
}

TEST(EquivManager, NegativeProbeConflictAssertsThePositiveLiteral) {
    // -a conflicts: a is learnt.
    Solver s;
    load(s, 3, {{1, 2}, {1, -2}, {-1, 3, 2}});
    EquivManager em;
    em.initEquivManager(3);
    vec<int> cls;
    EXPECT_FALSE(em.interCollectUnit(s, lit(1), cls));
    EXPECT_EQ(s.value(lit(1)), l_True);
    EXPECT_EQ(s.decisionLevel(), 0);
}

TEST(EquivManager, SkipsAssignedAndKeepsAssumptionLevels) {
    // Two assumptions; probing happens one level above them.
    Solver s;
    load(s, 5, {{-3, 4}, {3, -4}, {-1, 5}});
    s.assumptions.push(lit(1));
    s.assumptions.push(lit(2));
    ASSERT_TRUE(s.solveWithAssumptions());
    int trailBefore = s.trail.size();
    Classes cls = search(s, {0, 1, 2, 3, 4});
    EXPECT_EQ(cls, (Classes{{3, 2}}));
    EXPECT_EQ(s.decisionLevel(), 2);
    EXPECT_EQ(s.trail.size(), trailBefore);
}

TEST(Solver, AnalyzeLastUIPStopsAtTheDecision) {
    // p = 1 (level 1), d = 2 (level 2); d -> x -> y, y & p -> z, z & y conflict.
    // First UIP would be y; the last UIP is the decision d.
    Solver s;
    load(s, 5, {{-2, 3}, {-3, 4}, {-4, -1, 5}, {-5, -4}});
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(1));
    ASSERT_EQ(s.propagate(), CRef_Undef);
    s.newDecisionLevel();
    s.uncheckedEnqueue(lit(2));
    CRef confl = s.propagate();
    ASSERT_NE(confl, CRef_Undef);

    vec<Lit> learnt;
    int bt = -1;
    s.analyzeLastUIP(confl, learnt, bt);
    ASSERT_EQ(learnt.size(), 2);
    EXPECT_EQ(learnt[0], lit(-2));
    EXPECT_EQ(learnt[1], lit(-1));
    EXPECT_EQ(bt, 1);
    for (int v = 0; v < s.nVars(); v++) EXPECT_EQ(s.seen[v], 0);
    EXPECT_EQ(s.scoreActivity[1], 1.0);  // d was bumped
    EXPECT_EQ(s.scoreActivity[4], 1.0);

    // First-UIP analysis of the same conflict, for contrast.
    vec<Lit> first;
    s.analyze(confl, first, bt);
    EXPECT_EQ(first[0], lit(-4));

    // Asserting the last-UIP clause with two assumptions placed again.
    s.assumptions.push(lit(1));
    s.assumptions.push(lit(-3));
    s.cancelUntil(1);
    s.insertClauseAndPropagate(learnt);
    EXPECT_EQ(s.decisionLevel(), 2);
    EXPECT_EQ(s.value(lit(-2)), l_True);
    EXPECT_EQ(s.level(1), 1);
    EXPECT_EQ(s.trail[s.trail_lim[1]], lit(-3));
    EXPECT_EQ(s.nLearnts(), 1);
    EXPECT_TRUE(s.ca[s.learnts[0]].learnt());
    EXPECT_TRUE(s.ca[s.learnts[0]].attached());
}

TEST(Solver, InsertClauseAndPropagateOpensEmptyLevelsForDecidedAssumptions) {
    Solver s;
    load(s, 4, {{-1, 2}});
    s.assumptions.push(lit(2));  // will be true at level 0 already
    s.assumptions.push(lit(3));
    vec<Lit> unit;
    unit.push(lit(1));
    s.insertClauseAndPropagate(unit);
    EXPECT_EQ(s.level(0), 0);
    EXPECT_EQ(s.value(lit(2)), l_True);
    ASSERT_EQ(s.decisionLevel(), 2);
    EXPECT_EQ(s.trail_lim[0], s.trail_lim[1]);  // empty level for the true assumption
    EXPECT_EQ(s.trail[s.trail_lim[1]], lit(3));
}
