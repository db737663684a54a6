#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "heuristics/VariableSelection.h"
#include "occurrence/DynamicOccurrenceManager.h"
#include "sat/Solver.h"

using namespace pmc;

namespace {

Lit lit(int d) { return mkLit(std::abs(d) - 1, d < 0); }

void makeClauses(vec<vec<Lit> >& out, std::initializer_list<std::initializer_list<int> > cls) {
    for (auto& c : cls) {
        out.push();
        for (int d : c) out.last().push(lit(d));
    }
}

void makeInts(vec<int>& out, std::initializer_list<int> xs) {
    out.clear();
    for (int x : xs) out.push(x);
}

// A residual state known by hand. x4..x7 are false in the solver and in the
// manager; x8 is not projected; x9 occurs nowhere.
//   c0 (x1 x2)                 binary
//   c1 (x1 x3 x4 x5 x6 x7)     six literals, two open: binary, too long for JW-TS
//   c2 (-x1 x3 x4)             binary
//   c3 (x2 x5)                 only x2 open
// The solver holds none of these clauses: the scores must read the
// manager's store, never the solver's clause list.
struct Residual : testing::Test {
    Solver s;
    vec<vec<Lit> > cls;
    DynamicOccurrenceManager* om;
    vec<bool> projected;
    vec<Lit> falsified;

    void SetUp() override {
        makeClauses(cls, {{1, 2}, {1, 3, 4, 5, 6, 7}, {-1, 3, 4}, {2, 5}});
        om = new DynamicOccurrenceManager(cls, 9);
        for (int v = 0; v < 9; v++) {
            s.newVar();
            projected.push(v != 7);
        }
        for (int d : {-4, -5, -6, -7}) falsified.push(lit(d));
        s.newDecisionLevel();
        for (int i = 0; i < falsified.size(); i++) s.uncheckedEnqueue(falsified[i]);
        om->preUpdate(falsified);

        double activity[9] = {0.5, 1.5, 0.75, 100, 100, 100, 100, 50, 0};
        for (int v = 0; v < 9; v++) s.scoreActivity[v] = activity[v];
    }
    void TearDown() override { delete om; }
};

}  // namespace

TEST_F(Residual, ScoresAndChoiceOfEachHeuristic) {
    struct Case {
        const char* name;
        double x1, x2, x3;
        Var chosen;
    } cases[] = {
        // bump counts plus remaining clauses: x1 and x2 tie, x1 comes first
        {"VSADS", 3.5, 3.5, 2.75, 0},
        // bump counts only; x4 (assigned) and x8 (not projected) score more
        {"VSIDS", 0.5, 1.5, 0.75, 1},
        {"DLCS", 3, 2, 2, 0},
        // x1: 3 binary clauses (0.75) + c2 and c0 at 1/4 each, c1 too long
        // x2: c0 binary (0.25) + c0 at 1/4 + c3 at 1/2
        // x3: c1 and c2 binary (0.5) + c2 at 1/4
        {"JW-TS", 1.25, 1.0, 0.75, 0},
        // quarters: x1 3 binary + c2, c0, c1; x2 1 binary + c0, c3; x3 2 binary + c1, c2
        {"MOM", 1.5, 0.75, 1.0, 0},
    };
    vec<int> component;
    makeInts(component, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        VariableSelection vs(s, om, c.name, "TRUE", projected);
        ScoringMethod* sm = vs.getScoringFunction();
        EXPECT_DOUBLE_EQ(sm->computeScore(0), c.x1);
        EXPECT_DOUBLE_EQ(sm->computeScore(1), c.x2);
        EXPECT_DOUBLE_EQ(sm->computeScore(2), c.x3);
        EXPECT_EQ(vs.selectVariable(component), c.chosen);
    }
}

TEST_F(Residual, TieGoesToTheEarliestVariableOfTheComponent) {
    VariableSelection vs(s, om, "VSADS", "TRUE", projected);
    vec<int> component;
    makeInts(component, {2, 1, 0});
    EXPECT_EQ(vs.selectVariable(component), 1);
    makeInts(component, {8, 2});  // x9: 0 then x3: 2.75
    EXPECT_EQ(vs.selectVariable(component), 2);
}

TEST_F(Residual, OnlyOpenProjectedVariablesAreEligible) {
    VariableSelection vs(s, om, "DLCS", "TRUE", projected);
    vec<int> component;
    makeInts(component, {3, 4, 7});  // assigned, assigned, not projected
    EXPECT_EQ(vs.selectVariable(component), var_Undef);
    makeInts(component, {3, 8, 7});  // x9 scores 0 but is the only candidate
    EXPECT_DOUBLE_EQ(vs.getScoringFunction()->computeScore(8), 0.0);
    EXPECT_EQ(vs.selectVariable(component), 8);
    vec<int> none;
    EXPECT_EQ(vs.selectVariable(none), var_Undef);

    EXPECT_TRUE(vs.isProjected(0));
    EXPECT_FALSE(vs.isProjected(7));
    // The flags are a copy taken at construction.
    projected[0] = false;
    EXPECT_TRUE(vs.isProjected(0));
}

TEST(PhaseSelection, EachHeuristic) {
    // x1 occurs more negatively, x2 more positively, x3 as often both ways.
    vec<vec<Lit> > cls;
    makeClauses(cls, {{-1, 2}, {-1, 3}, {1, 2, -3}});
    DynamicOccurrenceManager om(cls, 3);
    Solver s;
    for (int v = 0; v < 3; v++) s.newVar();
    s.polarity[0] = 0;
    s.polarity[1] = 1;
    s.polarity[2] = 0;
    vec<bool> projected;
    projected.growTo(3, true);

    struct Case {
        const char* name;
        bool x1, x2, x3;
    } cases[] = {
        {"TRUE", true, true, true},
        {"FALSE", false, false, false},
        {"POLARITY", false, true, false},
        {"OCCURRENCE", true, false, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        VariableSelection vs(s, &om, "VSIDS", c.name, projected);
        EXPECT_EQ(vs.selectPhase(0), c.x1);
        EXPECT_EQ(vs.selectPhase(1), c.x2);
        EXPECT_EQ(vs.selectPhase(2), c.x3);
    }

    // The saved phase is read at each call, not copied.
    VariableSelection vs(s, &om, "VSIDS", "POLARITY", projected);
    s.polarity[0] = 1;
    EXPECT_TRUE(vs.selectPhase(0));
}

TEST(VariableSelectionDeathTest, UnknownNamesEndTheProcess) {
    vec<vec<Lit> > cls;
    DynamicOccurrenceManager om(cls, 1);
    Solver s;
    s.newVar();
    vec<bool> projected;
    projected.push(true);

    struct Case {
        const char* vh;
        const char* ph;
        int status;
        const char* message;
    } cases[] = {
        {"vsads", "TRUE", 32, "^vsads: this variable heuristic is unknow\n$"},
        {"", "TRUE", 32, "^: this variable heuristic is unknow\n$"},
        {"JWTS", "POLARITY", 32, "^JWTS: this variable heuristic is unknow\n$"},
        {"MOM", "true", 31, "^true: this phase heuristic is unknow\n$"},
        {"DLCS", "Occurrence", 31, "^Occurrence: this phase heuristic is unknow\n$"},
        // both wrong: only the variable heuristic is reported
        {"X", "Y", 32, "^X: this variable heuristic is unknow\n$"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.vh);
        EXPECT_EXIT(VariableSelection(s, &om, c.vh, c.ph, projected), testing::ExitedWithCode(c.status), c.message);
    }
}
