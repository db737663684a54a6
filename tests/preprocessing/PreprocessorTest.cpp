#include <gtest/gtest.h>

#include <boost/multiprecision/gmp.hpp>
#include <cfloat>
#include <cmath>
#include <random>

#include "common/RandomFormula.h"
#include "preprocessing/Preprocessor.h"
#include "preprocessing/SmallInstance.h"

using namespace pmc;
using namespace testutil;

namespace {

typedef boost::multiprecision::mpq_rational Exact;

// Preprocesses a copy of the instance and returns the problem the counter
// would get, in the same form.
Instance preprocessed(const Instance& in, PreprocessResult& res) {
    vec<vec<Lit> > clauses;
    vec<double> weights;
    vec<bool> projected;
    for (const auto& c : in.clauses) {
        clauses.push();
        for (int l : c) clauses.last().push(mkLit((l > 0 ? l : -l) - 1, l < 0));
    }
    for (double w : in.weights) weights.push(w);
    for (bool p : in.projected) projected.push(p);
    res = preprocess(clauses, weights, projected);

    Instance out;
    out.nbVar = projected.size();
    EXPECT_EQ(weights.size(), 2 * out.nbVar);
    for (int i = 0; i < clauses.size(); i++) {
        out.clauses.emplace_back();
        for (int j = 0; j < clauses[i].size(); j++) {
            Lit p = clauses[i][j];
            EXPECT_LT(var(p), out.nbVar);
            out.clauses.back().push_back(sign(p) ? -(var(p) + 1) : var(p) + 1);
        }
    }
    for (int i = 0; i < weights.size(); i++) out.weights.push_back(weights[i]);
    for (int i = 0; i < projected.size(); i++) out.projected.push_back(projected[i]);
    EXPECT_EQ(res.varsAfter, out.nbVar);
    EXPECT_EQ(res.clausesAfter, (int)out.clauses.size());
    return out;
}

}  // namespace

// Each case: the count is unchanged, and the reduced problem has the
// expected size (variables, clauses, projected variables, fixed literals,
// eliminated variables, merged projected variables).
TEST(Preprocessor, EachStepKeepsTheWeightedProjectedCount) {
    struct Case {
        const char* what;
        Instance in;
        int vars, clauses, projected, fixed, eliminated, merged;
    } cases[] = {
        {"a fixed projected literal stays as a unit: its weight counts once",
         make(2, {{1}, {1, 2}}, {1, 2}, {3, 5, 2, 7}), 2, 1, 2, 1, 0, 0},
        {"a fixed hidden literal is dropped at no cost",
         make(3, {{2}, {1, -2, 3}}, {1, 3}, {2, 3, 9, 9, 5, 7}), 2, 1, 2, 1, 0, 0},
        {"a hidden variable is resolved away", make(3, {{1, 3}, {2, -3}}, {1, 2}, {2, 3, 5, 7, 9, 9}), 2, 1, 2, 0, 1,
         0},
        {"two equivalent projected variables merge, weights multiplied",
         make(2, {{-1, 2}, {1, -2}}, {1, 2}, {2, 3, 5, 7}), 1, 0, 1, 0, 0, 1},
        {"two opposite projected variables merge, weights crossed",
         make(3, {{1, 2}, {-1, -2}, {2, 3}}, {1, 2, 3}, {2, 3, 5, 7, 0.5, 0.25}), 2, 1, 2, 0, 0, 1},
        {"a chain of equivalences merges into one variable",
         make(4, {{-1, 2}, {1, -2}, {2, 3}, {-2, -3}, {-3, 4}, {3, -4}}, {1, 2, 3, 4}, {2, 3, 5, 7, 11, 13, 1, 2}), 1, 0,
         1, 0, 0, 3},
        {"equivalent projected variables whose weight products would round stay apart",
         make(2, {{-1, 2}, {1, -2}}, {1, 2}, {0.1, 0.3, 0.7, 0.9}), 2, 2, 2, 0, 0, 0},
        // 1e-200 * 1e-200 underflows to 0, and a product near the subnormal
        // range loses bits that the exactness test cannot see: merged, the
        // count would be 0 or rounded.
        {"equivalent projected variables whose weight product underflows stay apart",
         make(2, {{-1, 2}, {1, -2}}, {1, 2}, {1e-200, 0, 1e-200, 0}), 2, 2, 2, 0, 0, 0},
        {"equivalent projected variables whose weight product is inexact near the subnormal range stay apart",
         make(2, {{-1, 2}, {1, -2}}, {1, 2},
              {std::ldexp(1 + DBL_EPSILON, -510), 1, std::ldexp(1 + DBL_EPSILON, -510), 1}),
         2, 2, 2, 0, 0, 0},
        {"a hidden variable equivalent to a projected one is substituted",
         make(3, {{-1, 3}, {1, -3}, {3, 2}}, {1, 2}, {2, 3, 5, 7, 11, 13}), 2, 1, 2, 0, 1, 0},
        {"a projected variable in no clause keeps its free factor",
         make(3, {{1, 2}}, {1, 2, 3}, {1, 1, 1, 1, 0.25, 0.5}), 3, 1, 3, 0, 0, 0},
        {"hidden variables in no clause leave the numbering", make(4, {{2, 4}}, {2, 4}), 2, 1, 2, 0, 0, 0},
        {"a failed literal fixes its variable", make(3, {{1, 2}, {1, -2}, {2, 3}}, {1, 2, 3}), 3, 2, 3, 1, 0, 0},
        {"a subsumed clause goes", make(3, {{1, 2}, {1, 2, 3}}, {1, 2, 3}), 3, 1, 3, 0, 0, 0},
        {"hidden clauses that force a projected literal",
         make(3, {{2, 3}, {2, -3}, {1, -2}}, {1}, {3, 4, 1, 1, 1, 1}), 1, 1, 1, 2, 1, 0},
        // x = 3 is the AND of 1 and 2, so the others define it, but it sits
        // in five more clauses: eliminating it would add clauses. Hidden,
        // it would be the only hidden variable, and the count projected.
        {"a defined variable that elimination leaves stays projected when it would be the only hidden one",
         make(13, {{-3, 1}, {-3, 2}, {3, -1, -2}, {3, 4, 5}, {3, 6, 7}, {3, 8, 9}, {3, 10, 11}, {3, 12, 13}},
              {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
         13, 8, 13, 0, 0, 0},
        {"no clause at all", make(2, {}, {1}, {2, 3, 4, 5}), 1, 0, 1, 0, 0, 0},
        {"every variable hidden", make(2, {{1, 2}}, {}, {}), 0, 0, 0, 0, 2, 0},
    };
    for (auto& c : cases) {
        if (c.what == std::string("every variable hidden")) c.in.projected.assign(2, false);
        PreprocessResult res;
        Instance out = preprocessed(c.in, res);
        EXPECT_EQ(bruteForceCount<Exact>(out), bruteForceCount<Exact>(c.in)) << c.what << "\n" << describe(out);
        EXPECT_FALSE(res.unsat) << c.what;
        EXPECT_EQ(res.varsAfter, c.vars) << c.what << "\n" << describe(out);
        EXPECT_EQ(res.clausesAfter, c.clauses) << c.what << "\n" << describe(out);
        EXPECT_EQ(res.projectedAfter, c.projected) << c.what;
        EXPECT_EQ(res.fixedLiterals, c.fixed) << c.what;
        EXPECT_EQ(res.eliminated, c.eliminated) << c.what;
        EXPECT_EQ(res.mergedProjected, c.merged) << c.what;
    }
}

TEST(Preprocessor, NoModelLeavesOneEmptyClauseOverTheOriginalVariables) {
    const Instance cases[] = {
        make(3, {{1, 2}, {-1}, {-2}, {3}}, {1, 3}),
        make(2, {{1}, {}}, {}),
        make(4, {{1, 3}, {1, -3}, {-1, 4}, {-1, -4}, {2}}, {2}),  // needs probing or elimination
    };
    for (const Instance& in : cases) {
        PreprocessResult res;
        Instance out = preprocessed(in, res);
        EXPECT_TRUE(res.unsat) << describe(in);
        EXPECT_EQ(out.nbVar, in.nbVar);
        ASSERT_EQ(out.clauses.size(), 1u);
        EXPECT_TRUE(out.clauses[0].empty());
        EXPECT_EQ(out.weights, in.weights);
        EXPECT_EQ(out.projected, in.projected);
    }
}

// The reduced problem has exactly the count of the original one, in exact
// rationals, on random formulas of every weight kind and on projected
// variables defined from hidden ones.
TEST(Preprocessor, RandomFormulasKeepTheirExactCount) {
    std::mt19937 rng(18);
    const WeightKind kinds[] = {WeightKind::None, WeightKind::Integer, WeightKind::Fraction};
    int merging = 0, eliminating = 0, defining = 0;  // rounds that exercised these steps
    for (int r = 0; r < 1000; r++) {
        Instance in = r % 3 == 2 ? randomDefinedInstance(rng, 10, 4) : randomInstance(rng, 14, kinds[r % 3], r % 4 == 0);
        if (r % 3 == 2 && r % 2)
            for (double& w : in.weights) w = (double)(rng() % 9) / 4.0;
        PreprocessResult res;
        Instance out = preprocessed(in, res);
        ASSERT_EQ(bruteForceCount<Exact>(out), bruteForceCount<Exact>(in))
            << "round " << r << "\n" << describe(in) << "reduced to\n" << describe(out);
        ASSERT_LE(out.nbVar, in.nbVar);
        merging += res.mergedProjected > 0;
        eliminating += res.eliminated > 0;
        defining += res.definedProjected > 0;
    }
    EXPECT_GT(merging, 20);
    EXPECT_GT(defining, 25);
    EXPECT_GT(eliminating, 200);
}

// The engine's options are set by name; a library whose names or ranges
// differ must be refused, not run with a step left on that must be off.
TEST(Preprocessor, EngineOptionsAreCheckedByName) {
    EXPECT_EQ(firstRefusedEngineOption(), nullptr) << "this SAT library lacks an option preprocessing relies on";
    const EngineOption unknown[] = {{"quiet", 1}, {"nosuchoption", 0}};
    EXPECT_STREQ(firstRefusedEngineOption(unknown, 2), "nosuchoption");
    const EngineOption outOfRange[] = {{"verbose", 1000}};
    EXPECT_STREQ(firstRefusedEngineOption(outOfRange, 1), "verbose");
}
