/*
 * Pins what a DynamicOccurrenceManager answers about its clauses: sizes, lists, binary counts,
 * satisfaction, components and printed text. Each test builds its own manager, with clauses
 * written as signed integers where 1 is variable 0 and -1 its negation. A test that needs an
 * assignment calls preUpdate, asks its questions and undoes with postUpdate, the latest update
 * first.
 */
#include <gtest/gtest.h>

#include <string>

#include "OccTestUtil.h"
#include "occurrence/DynamicOccurrenceManager.h"
#include "sat/Solver.h"

using namespace pmc;
using namespace pmc::test;

TEST(OccurrenceQueries, EmptyStore) {
    vec<vec<Lit> > none;
    DynamicOccurrenceManager m(none, 3);
    EXPECT_EQ(m.getNbClause(), 0);
    EXPECT_EQ(m.getSumSizeClauses(), 0);
    EXPECT_EQ(m.getMaxSizeClause(), 0);
    EXPECT_EQ(m.getNbVariable(), 3);
    // Lists are kept per literal, two for each variable, so three variables give six even without
    // a clause.
    EXPECT_EQ(m.getOccurrenceList().size(), 6);
    EXPECT_EQ(m.getNbClause(Var(2)), 0);

    vec<Lit> empty;
    EXPECT_FALSE(m.isSatisfiedClause(empty));
}

TEST(OccurrenceQueries, ClauseTakingConstructorFillsListsInIndexOrder) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, -2}, {2, 3, -1}, {1, 3}});
    DynamicOccurrenceManager m(cls, 3);
    EXPECT_EQ(m.getNbClause(), 3);
    EXPECT_EQ(m.getSumSizeClauses(), 7);
    EXPECT_EQ(m.getMaxSizeClause(), 3);
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(1))), (std::vector<int>{0, 2}));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(-1))), (std::vector<int>{1}));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(3))), (std::vector<int>{1, 2}));
    // x1 stands in clauses 0 and 2 and its negation in clause 1, so the variable counts three
    // clauses: two with two literals and one with three.
    EXPECT_EQ(m.getNbClause(Var(0)), 3);
    EXPECT_EQ(m.getNbBinaryClause(Var(0)), 2);
    EXPECT_EQ(m.getNbNotBinaryClause(Var(0)), 1);
    EXPECT_EQ(m.getNbNotBinaryClause(lit(-1)), 1);
    for (int i = 0; i < 3; i++) EXPECT_EQ(m.getNbUnsat(i), 0);
    for (int v = 0; v < 3; v++) EXPECT_FALSE(m.varIsAssigned(v));
    // The store is a copy: changing the argument afterwards changes nothing.
    cls[0][0] = lit(3);
    EXPECT_EQ(m.getClause(0)[0], lit(1));
}

// The model counter builds its manager empty and fills it later.
TEST(OccurrenceQueries, InitFormulaSizesAnEmptyManager) {
    DynamicOccurrenceManager m(0, 4, 0);
    EXPECT_EQ(m.getNbClause(), 0);
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2}, {-2, 3, 4}, {4}});
    m.initFormula(cls);
    EXPECT_EQ(m.getNbClause(), 3);
    EXPECT_EQ(m.getMaxSizeClause(), 3);
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(4))), (std::vector<int>{1, 2}));
    for (int i = 0; i < 3; i++) EXPECT_EQ(m.getNbUnsat(i), 0);

    // Refilling replaces the lists and clauses; the longest size never drops.
    vec<vec<Lit> > other;
    makeClauses(other, {{-4}, {1, -3}});
    m.initFormula(other);
    EXPECT_EQ(m.getNbClause(), 2);
    EXPECT_EQ(m.getMaxSizeClause(), 3);
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(4))), std::vector<int>{});
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(-4))), (std::vector<int>{0}));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(1))), (std::vector<int>{1}));

    // The components traversal marks clauses: its scratch must cover them.
    ListPool<int> varCo;
    vec<int> all, freeVar, notFree;
    makeInts(all, {0, 1, 2, 3});
    // After the refill only variables 0 and 2 share a clause. Variable 1 occurs nowhere and
    // variable 3 only in a unit clause, so neither makes a component and the count is 1.
    EXPECT_EQ(m.computeConnectedComponent(varCo, all, freeVar, notFree), 1);
    EXPECT_EQ(toStd(varCo[0]), (std::vector<int>{0, 2}));
}

// A literal repeated inside a clause is stored once, so the clause stands once
// in that literal's list and undoing an assignment cannot insert it twice.
TEST(OccurrenceQueries, RepeatedLiteralIsStoredOnce) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 1, 2, 1}, {-3, 2, -3}});
    DynamicOccurrenceManager m(cls, 3);
    EXPECT_EQ(m.getClause(0).size(), 2);
    EXPECT_EQ(m.getClause(1).size(), 2);
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(1))), (std::vector<int>{0}));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(-3))), (std::vector<int>{1}));

    vec<Lit> a;
    makeLits(a, {1});
    // Each round takes clause 0 out of the list of x2 and puts it back, so an extra insertion
    // would pile up over the rounds. The last check sorts because the clause may return behind
    // clause 1.
    for (int round = 0; round < 3; round++) {
        m.preUpdate(a);
        EXPECT_EQ(toStd(m.getVecIdxClause(lit(2))), (std::vector<int>{1}));
        m.postUpdate(a);
        EXPECT_EQ(sorted(m.getVecIdxClause(lit(2))), (std::vector<int>{0, 1}));
    }
    makeLits(a, {3});
    m.preUpdate(a);
    EXPECT_EQ(m.getNbUnsat(1), 1);
    EXPECT_EQ(m.getNbBinaryClause(lit(2)), 1);  // clause 0 only: clause 1 is now the unit (x2)
    m.postUpdate(a);
    EXPECT_EQ(m.getNbUnsat(1), 0);
}

TEST(OccurrenceQueries, SatisfactionTests) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, -2}, {3, 4}, {}});
    DynamicOccurrenceManager m(cls, 4);
    vec<Lit> a;
    makeLits(a, {-1, -2, 3});  // x1 false, x2 false, x3 true
    m.preUpdate(a);

    EXPECT_TRUE(m.isSatisfiedClause(0));  // by -x2
    EXPECT_TRUE(m.isSatisfiedClause(1));  // by x3
    EXPECT_FALSE(m.isSatisfiedClause(2));
    EXPECT_TRUE(m.litIsAssigned(lit(-1)));
    EXPECT_FALSE(m.litIsAssigned(lit(4)));

    // Vectors outside the store are evaluated the same way.
    struct Case {
        std::initializer_list<int> lits;
        bool sat;
    } cases[] = {{{1}, false}, {{-1}, true}, {{4}, false}, {{1, 2, 4}, false}, {{4, 3}, true}};
    // A false literal and an open one both fail to satisfy: {1, 2, 4} has x1 and x2 false and x4
    // open, while {4, 3} needs no more than the true x3.
    for (auto& c : cases) {
        vec<Lit> v;
        makeLits(v, c.lits);
        EXPECT_EQ(m.isSatisfiedClause(v), c.sat);
    }
    m.postUpdate(a);
}

TEST(OccurrenceQueries, NotSatisfiedAndInComponent) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2, 3}, {1, 4}, {-1, 2}, {}, {3, -4}});
    DynamicOccurrenceManager m(cls, 4);
    vec<Lit> a;
    makeLits(a, {-1});
    m.preUpdate(a);
    // The flags are indexed by variable, not by literal. x1 stays outside, which does not exclude
    // clause 0 because its literal there is false; an open literal such as x4 has to lie inside.
    vec<bool> inComp;
    inComp.growTo(4, false);
    inComp[1] = inComp[2] = true;  // x2 and x3

    EXPECT_TRUE(m.isNotSatisfiedClauseAndInComponent(0, inComp));   // x1 false, x2 x3 inside
    EXPECT_FALSE(m.isNotSatisfiedClauseAndInComponent(1, inComp));  // x4 outside
    EXPECT_FALSE(m.isNotSatisfiedClauseAndInComponent(2, inComp));  // satisfied by -x1
    EXPECT_TRUE(m.isNotSatisfiedClauseAndInComponent(3, inComp));   // empty clause
    EXPECT_FALSE(m.isNotSatisfiedClauseAndInComponent(4, inComp));
    m.postUpdate(a);
}

// The binary count looks only at list membership and false literals, not
// at whether a literal of the clause is true.
TEST(OccurrenceQueries, BinaryCountFollowsFalseLiterals) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2, 3}, {2, -3}, {2, 3, 4, 5}});
    DynamicOccurrenceManager m(cls, 5);
    EXPECT_EQ(m.getNbBinaryClause(lit(2)), 1);
    EXPECT_EQ(m.getNbBinaryClause(lit(-3)), 1);

    vec<Lit> a;
    makeLits(a, {-1});
    m.preUpdate(a);
    // With x1 false, clause 0 goes from three literals to two and joins clause 1. Clause 2 still
    // has four.
    EXPECT_EQ(m.getNbBinaryClause(lit(2)), 2);
    EXPECT_EQ(m.getNbBinaryClause(lit(3)), 1);
    // The count for a variable adds both signs: clause 0 through x3 and clause 1 through its
    // negation.
    EXPECT_EQ(m.getNbBinaryClause(Var(2)), 2);
    EXPECT_EQ(m.getNbNotBinaryClause(Var(2)), 1);

    vec<Lit> b, c;
    makeLits(b, {-4});
    makeLits(c, {-5});
    m.preUpdate(b);
    m.preUpdate(c);
    // Clause 2 has x4 and x5 false, and 4 - 2 = 2 makes it binary too. That gives clauses 0, 1 and
    // 2 for x2, and clauses 0 and 2 for x3.
    EXPECT_EQ(m.getNbUnsat(2), 2);
    EXPECT_EQ(m.getNbBinaryClause(lit(2)), 3);
    EXPECT_EQ(m.getNbBinaryClause(lit(3)), 2);
    m.postUpdate(c);
    m.postUpdate(b);
    m.postUpdate(a);
    EXPECT_EQ(m.getNbBinaryClause(lit(2)), 1);
}

TEST(OccurrenceQueries, ShowOccurenceListText) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, -2}, {-2}, {2, 1}});
    DynamicOccurrenceManager m(cls, 2);
    testing::internal::CaptureStdout();
    m.showOccurenceList();
    fflush(stdout);
    // For each variable the positive literal's line comes before the negative one's. A literal
    // without clauses still gets a line, and each index is followed by a blank.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "1: 0 2 \n-1: \n2: 2 \n-2: 0 1 \n");
}

TEST(OccurrenceQueries, ShowFormulaText) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, -12}, {}, {-3}});
    DynamicOccurrenceManager m(cls, 12);
    testing::internal::CaptureStdout();
    m.showFormula();
    fflush(stdout);
    // The empty clause prints as a bare line break, so there is one line per clause after the
    // heading.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Occurrence Managaer: print formula\n1 -12 \n\n-3 \n");
}

// Passing the unit x1 must not act as an assignment: preUpdate with it would mark variable 0, take
// clause 0 out of the list of x2 and raise the false count of clause 1 to 1.
TEST(OccurrenceQueries, InitializeChangesNothing) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2}, {-1, 2}});
    DynamicOccurrenceManager m(cls, 2);
    vec<int> vars;
    makeInts(vars, {0, 1});
    vec<Lit> units;
    makeLits(units, {1});
    m.initialize(vars, units);
    EXPECT_FALSE(m.varIsAssigned(0));
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(2))), (std::vector<int>{0, 1}));
    EXPECT_EQ(m.getNbUnsat(1), 0);
}

// Both streams are captured, so the message has to go to standard error and nothing to standard
// output. The list check shows that the clauses stay as they were.
TEST(OccurrenceQueries, DebugOnlyWritesItsLine) {
    vec<vec<Lit> > cls;
    makeClauses(cls, {{1, 2}});
    DynamicOccurrenceManager m(cls, 2);
    Solver s;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    m.debug(s);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "We call the DynamicOccurrenceManager debugging function\n");
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(toStd(m.getVecIdxClause(lit(2))), (std::vector<int>{0}));
}
