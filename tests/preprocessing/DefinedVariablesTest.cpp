#include <gtest/gtest.h>

#include <random>

#include "common/RandomFormula.h"
#include "core/CountTypes.h"
#include "preprocessing/DefinedVariables.h"
#include "preprocessing/SmallInstance.h"

using namespace pmc;
using namespace testutil;

namespace {

struct Problem {
    vec<vec<Lit> > clauses;
    vec<double> weights;
    vec<bool> projected;
};

void toProblem(const Instance& in, Problem& p) {
    for (auto& c : in.clauses) {
        p.clauses.push();
        for (int l : c) p.clauses.last().push(mkLit(std::abs(l) - 1, l < 0));
    }
    for (double w : in.weights) p.weights.push(w);
    for (bool b : in.projected) p.projected.push(b);
}

// Runs the step on `in`; returns which variables stayed projected. The SAT
// tests run whatever the share of gates, unless limits say otherwise.
DefinabilityLimits everyTest() {
    DefinabilityLimits l;
    l.minGateShare = 0;
    return l;
}
std::vector<bool> remaining(const Instance& in, DefinabilityResult* result = nullptr,
                            const DefinabilityLimits& limits = everyTest()) {
    Problem p;
    toProblem(in, p);
    DefinabilityResult r = removeDefinedVariables(p.clauses, in.nbVar, p.weights, p.projected, limits);
    if (result) *result = r;
    std::vector<bool> out;
    for (int v = 0; v < in.nbVar; v++) out.push_back(p.projected[v]);
    return out;
}

}  // namespace

// Variables are tried by increasing occurrences, each against all the others
// still projected.
TEST(DefinedVariables, GatesLoseTheirDefinedVariable) {
    struct Case {
        const char* name;
        Instance in;
        std::vector<bool> expected;
    } cases[] = {
        // y(3) = a(1) AND b(2): only y is defined.
        {"and", make(3, {{-3, 1}, {-3, 2}, {3, -1, -2}}), {true, true, false}},
        // y = a XOR b: a (tried first, fewest occurrences tie broken by number)
        // is defined by b and y; then neither b nor y is defined by the other.
        {"xor", make(3, {{-1, -2, -3}, {1, 2, -3}, {1, -2, 3}, {-1, 2, 3}}), {false, true, true}},
        // a chain of equivalences 1 = 2 = 3 = 4 keeps one variable: the ends
        // occur least, so they go first.
        {"equivalences", make(4, {{-1, 2}, {1, -2}, {-2, 3}, {2, -3}, {-3, 4}, {3, -4}}), {false, false, true, false}},
        // (1 ∨ 2): neither determines the other.
        {"or clause", make(2, {{1, 2}}), {true, true}},
        // variable 3 is in no clause: free, never defined.
        {"free", make(3, {{-1, 2}, {1, -2}}), {false, true, true}},
    };
    for (auto& c : cases) EXPECT_EQ(remaining(c.in), c.expected) << c.name;
}

TEST(DefinedVariables, WeightedAndHiddenVariablesStay) {
    // y = a AND b with a weight on y: y must keep its factor.
    Instance in = make(3, {{-3, 1}, {-3, 2}, {3, -1, -2}});
    in.weights[2 * 2] = 3;
    EXPECT_EQ(remaining(in), (std::vector<bool>{true, true, true}));

    // y defined only through a hidden variable h(4): y = h, h = a.
    Instance hidden = make(4, {{-3, 4}, {3, -4}, {-4, 1}, {4, -1}, {1, 2}});
    hidden.projected[3] = false;
    EXPECT_EQ(remaining(hidden), (std::vector<bool>{true, true, false, false}));
}

// The unweighted projected count is the same over the set that remains.
TEST(DefinedVariables, ProjectedCountUnchangedOnRandomFormulas) {
    std::mt19937 rng(20261215);
    int removedTotal = 0;
    for (int round = 0; round < 300; round++) {
        Instance in = round % 2 ? randomInstance(rng, 10, WeightKind::None, round % 4 == 1)
                                : randomDefinedInstance(rng, 6, 6);
        IntegerCount before = bruteForceCount<IntegerCount>(in);
        DefinabilityResult r;
        std::vector<bool> kept = remaining(in, &r);
        Instance reduced = in;
        reduced.projected = kept;
        EXPECT_EQ(bruteForceCount<IntegerCount>(reduced), before) << describe(in);
        removedTotal += r.defined;
    }
    EXPECT_GT(removedTotal, 100);  // the families do have defined variables
}

// The SAT tests run only on formulas built of gates: a definition that no
// variable's own clauses show is found by them alone.
TEST(DefinedVariables, SatTestsOnlyWhereGatesAreCommon) {
    // y(3) = h(4) and h = a(1), h hidden: y is defined, but not by its own
    // clauses (they name the hidden h); no other variable is defined.
    Instance hidden = make(4, {{-3, 4}, {3, -4}, {-4, 1}, {4, -1}, {1, 2}});
    hidden.projected[3] = false;
    DefinabilityResult r;
    EXPECT_EQ(remaining(hidden, &r, DefinabilityLimits{}), (std::vector<bool>{true, true, true, false}));
    EXPECT_FALSE(r.satTests);
    EXPECT_EQ(r.gateShare, 0);
    EXPECT_EQ(remaining(hidden, &r), (std::vector<bool>{true, true, false, false}));
    EXPECT_TRUE(r.satTests);

    // Two AND gates over 1, 2 and a third variable 5 defined only through
    // the hidden 6: two of three candidates are gates, so the tests run.
    Instance gates = make(6, {{-3, 1}, {-3, 2}, {3, -1, -2}, {-4, 1}, {-4, 3}, {4, -1, -3}, {-5, 6}, {5, -6}, {-6, 1},
                              {6, -1}});
    gates.projected[5] = false;
    EXPECT_EQ(remaining(gates, &r, DefinabilityLimits{}), (std::vector<bool>{true, true, false, false, false, false}));
    EXPECT_TRUE(r.satTests);
}
