#include <gtest/gtest.h>

#include <vector>

#include "common/RandomFormula.h"
#include "counting/CounterHarness.h"
#include "counting/UnusedVariables.h"
#include "preprocessing/SmallInstance.h"

using namespace pmc;
using namespace testutil;

namespace {

struct Tables {
    std::vector<std::vector<int> > clauses;  // DIMACS literals
    std::vector<double> weights;
    std::vector<bool> projected;
    std::vector<double> unused;

    bool operator==(const Tables& o) const {
        return clauses == o.clauses && weights == o.weights && projected == o.projected && unused == o.unused;
    }
};

Tables removed(const Instance& in) {
    vec<vec<Lit> > clauses;
    vec<double> weights, unused;
    vec<bool> projected;
    toInput(in, clauses, weights, projected);
    removeUnusedVariables(clauses, weights, projected, unused);
    Tables t;
    for (int i = 0; i < clauses.size(); i++) {
        t.clauses.emplace_back();
        for (int j = 0; j < clauses[i].size(); j++)
            t.clauses.back().push_back(sign(clauses[i][j]) ? -(var(clauses[i][j]) + 1) : var(clauses[i][j]) + 1);
    }
    for (int i = 0; i < weights.size(); i++) t.weights.push_back(weights[i]);
    for (int i = 0; i < projected.size(); i++) t.projected.push_back(projected[i]);
    for (int i = 0; i < unused.size(); i++) t.unused.push_back(unused[i]);
    return t;
}

}  // namespace

// The used variables keep their order and their weights; the projected
// unused ones hand over their weights, the hidden ones vanish.
TEST(UnusedVariables, RenumberedInOrderWithTheirWeights) {
    struct Case {
        const char* what;
        Instance in;
        Tables expected;
    } cases[] = {
        {"every variable used: nothing changes",
         make(2, {{1, -2}}, {1}, {2, 3, 5, 7}),
         {{{1, -2}}, {2, 3, 5, 7}, {true, false}, {}}},
        {"gaps of projected and hidden variables",
         make(5, {{-2, 4}, {4}}, {1, 2, 3}, {2, 3, 5, 7, 0.5, 0.25, -1, 4, 9, 9}),
         {{{-1, 2}, {2}}, {5, 7, -1, 4}, {true, false}, {2, 3, 0.5, 0.25}}},
        {"no clause: every variable goes", make(2, {}, {2}, {1, 1, 0, 6}), {{}, {}, {}, {0, 6}}},
        {"only the empty clause", make(1, {{}}, {1}, {}), {{{}}, {}, {}, {1, 1}}},
    };
    for (const Case& c : cases) EXPECT_TRUE(removed(c.in) == c.expected) << c.what << "\n" << describe(c.in);
}

// Counting without the unused variables and multiplying their factor in
// gives the count of the whole formula, in both modes, on random formulas
// whose variables are spread over a larger header.
TEST(UnusedVariables, CountWithoutThemEqualsTheWholeCount) {
    std::mt19937 rng(20261216);
    Config keep = allConfigs()[0];
    keep.dropUnused = false;
    Config drop = keep;
    drop.dropUnused = true;
    for (int round = 0; round < 60; round++) {
        auto kind = static_cast<WeightKind>(round % 3);
        Instance in = randomInstance(rng, 14, kind, round % 2 == 0);
        // Spread the variables: every other number is left to no clause.
        Instance spread;
        spread.nbVar = 2 * in.nbVar + 1;
        for (const auto& c : in.clauses) {
            spread.clauses.emplace_back();
            for (int l : c) spread.clauses.back().push_back(2 * l);
        }
        spread.projected.assign(spread.nbVar, false);
        spread.weights.assign(2 * spread.nbVar, 1.0);
        for (int v = 0; v < spread.nbVar; v++) {
            bool used = (v + 1) % 2 == 0;
            int orig = (v + 1) / 2 - 1;
            spread.projected[v] = used ? in.projected[orig] : rng() % 2 == 0;
            for (int s = 0; s < 2; s++)
                spread.weights[2 * v + s] =
                    used ? in.weights[2 * orig + s] : kind == WeightKind::Fraction ? (rng() % 9) / 4.0 : (double)(rng() % 4) - 1;
        }
        if (kind == WeightKind::Fraction) {
            FloatCount::default_precision(128);
            // Quarters add and multiply exactly at this precision: the two
            // orders of the products give the same value.
            FloatCount a = projectedCount<FloatCount>(spread, keep), b = projectedCount<FloatCount>(spread, drop);
            EXPECT_EQ(exactValue(b), exactValue(a)) << describe(spread);
        } else {
            EXPECT_EQ(projectedCount<IntegerCount>(spread, drop), projectedCount<IntegerCount>(spread, keep))
                << describe(spread);
        }
    }
}
