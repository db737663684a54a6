/*
 * Checks the projected model counter against brute-force counts. Hand-written formulas pin down
 * small cases and weight handling, seeded random ones go through the configurations in Integer,
 * Float and exact rational arithmetic, and a last test looks at the split of mixed clauses before
 * counting. The brute force is the reference for the random tests, so the table of small examples
 * checks it against known counts too.
 */
#include <gtest/gtest.h>

#include "counting/CounterHarness.h"
#include "counting/ExactHarness.h"

using namespace pmc;
using namespace testutil;

namespace {

// Clauses and the projected list use 1-based variable numbers, while the flags and weights are
// indexed from 0. Variable v has its positive weight at 2 * (v - 1) and its negative one right
// after it; leaving the weights out gives every literal 1.0, a plain count.
Instance make(int nbVar, std::vector<std::vector<int> > clauses, std::vector<int> projected,
              std::vector<double> weights = {}) {
    Instance in;
    in.nbVar = nbVar;
    in.clauses = clauses;
    in.projected.assign(nbVar, false);
    for (int v : projected) in.projected[v - 1] = true;
    in.weights = weights.empty() ? std::vector<double>(2 * nbVar, 1.0) : weights;
    return in;
}

// Draws one formula per round and counts it in every configuration, so a mismatch points at the
// configuration and not at the formula. The function must return void because ASSERT_EQ leaves it
// by a plain return; the first mismatch therefore ends the remaining rounds as well.
template <class T>
void differential(WeightKind wk, unsigned seed, int rounds) {
    std::mt19937 rng(seed);
    auto configs = allConfigs();
    for (int r = 0; r < rounds; r++) {
        Instance in = randomInstance(rng, 13, wk, false);
        T expected = bruteForceCount<T>(in);
        for (const Config& cfg : configs)
            ASSERT_EQ(projectedCount<T>(in, cfg), expected) << "round " << r << " config " << cfg.name << "\n" << describe(in);
    }
}

}  // namespace

TEST(ProjectedModelCounter, SmallExamples) {
    struct Case {
        const char* what;
        Instance in;
        long expected;
    } cases[] = {
        {"one mixed clause: x1 free, count 2", make(2, {{1, 2}}, {1}), 2},
        {"two selectors that cannot both be true", make(3, {{1, 3}, {2, -3}}, {1, 2}), 3},
        {"nothing projected, satisfiable", make(3, {{1, 2}, {-2, 3}}, {}), 1},
        {"unsatisfiable", make(1, {{1}, {-1}}, {1}), 0},
        {"empty clause", make(2, {{}}, {1, 2}), 0},
        {"all projected, plain model count", make(3, {{1, 2}, {-1, 3}}, {1, 2, 3}), 4},
        {"no clause at all", make(3, {}, {1, 3}), 4},
        {"projected variable fixed at the top", make(2, {{1}, {1, 2}}, {1, 2}), 2},
        {"nested branches keep their own component",
         make(10, {{1, 2}, {-1, 3}, {-4, 5}, {-6, 7}, {4, 2, 6}, {-8, 3}, {8, -3}, {-9, 5}, {9, -5}, {-10, 7}, {10, -7}},
              {8, 9, 10}),
         8},
    };
    for (const Case& c : cases) {
        // Both counts are held to the number written in the table, so an error shared by counter
        // and brute force still shows. For example, (x1 ∨ x3), (x2 ∨ ¬x3) projected on x1 and x2
        // excludes only both being false, which leaves 3.
        EXPECT_EQ(projectedCount<IntegerCount>(c.in, allConfigs()[0]), IntegerCount(c.expected)) << c.what;
        EXPECT_EQ(bruteForceCount<IntegerCount>(c.in), IntegerCount(c.expected)) << c.what;
    }
}

TEST(ProjectedModelCounter, WeightsOfLiteralsFixedOutsideComponentsCount) {
    // The single clause (x1) with x1 projected, weights 3 for x1 and 5 for ¬x1:
    // x1 is a top-level unit and must still contribute its weight.
    EXPECT_EQ(projectedCount<IntegerCount>(make(1, {{1}}, {1}, {3, 5}), allConfigs()[0]), IntegerCount(3));
    // A literal propagated under a selector branch carries its weight too.
    Instance in = make(3, {{1, 3}, {2, -3}, {-1, -2}}, {1, 2}, {2, 3, 5, 7, 1, 1});
    // x1 alone forces ¬x3 and weighs 2 * 7 = 14, x2 alone forces x3 and weighs 3 * 5 = 15, and the
    // other two assignments fail: 29 in all.
    EXPECT_EQ(projectedCount<IntegerCount>(in, allConfigs()[0]), bruteForceCount<IntegerCount>(in));
    // A free projected variable weighted 0.25 / 0.75 multiplies by 1.
    EXPECT_EQ(projectedCount<FloatCount>(make(2, {{2}}, {1, 2}, {0.25, 0.75, 0.5, 0.5}), allConfigs()[0]),
              FloatCount(0.5));
}

TEST(ProjectedModelCounter, AgreesWithBruteForceOnDefinedProjections) {
    std::mt19937 rng(14);
    auto configs = allConfigs();
    for (int r = 0; r < 150; r++) {
        Instance in = randomDefinedInstance(rng, 10, 5);
        IntegerCount expected = bruteForceCount<IntegerCount>(in);
        // Every fifth round tries all configurations, the others only each fourth one starting
        // from the first, which keeps 150 rounds affordable.
        for (size_t c = 0; c < configs.size(); c += (r % 5 == 0 ? 1 : 4))
            ASSERT_EQ(projectedCount<IntegerCount>(in, configs[c]), expected)
                << "round " << r << " config " << configs[c].name << "\n" << describe(in);
    }
}

TEST(ProjectedModelCounter, AgreesWithBruteForceUnweighted) { differential<IntegerCount>(WeightKind::None, 11, 60); }

TEST(ProjectedModelCounter, AgreesWithBruteForceIntegerWeights) {
    differential<IntegerCount>(WeightKind::Integer, 12, 40);
}

TEST(ProjectedModelCounter, AgreesWithBruteForceFractionalWeights) {
    differential<FloatCount>(WeightKind::Fraction, 13, 40);
}

// -exactWeights: decimal and fraction weights, read as rationals and counted
// in scaled integers, against the brute force over the exact values, in
// every configuration (preprocessing's merges of weighted projected
// variables and the removal of unused ones included).
TEST(ProjectedModelCounter, ExactWeightsAgreeWithBruteForceInRationals) {
    std::mt19937 rng(41);
    auto configs = allConfigs();
    for (int r = 0; r < 40; r++) {
        // One round in four projects every variable, so the case without hidden variables is
        // covered as well.
        Instance in = randomInstance(rng, 13, WeightKind::Rational, r % 4 == 0);
        Exact expected = bruteForceCount<Exact>(in);
        for (const Config& cfg : configs)
            ASSERT_EQ(exactModeCount(in, cfg), expected) << "round " << r << " config " << cfg.name << "\n"
                                                         << describe(in);
    }
}

TEST(ProjectedModelCounter, MixedClausesWithTheSameProtectedPartShareOneSelector) {
    // (x1 ∨ x5), (x1 ∨ x6): one selector x; (x2 ∨ x1 ∨ x7), (x1 ∨ x2 ∨ x8):
    // another, their protected parts being equal once sorted.
    Instance in = make(8, {{1, 5}, {1, 6}, {2, 1, 7}, {1, 2, 8}, {3, 4}}, {1, 2, 3, 4});
    CounterInput input(in, allConfigs()[0]);
    auto counter = makeProjectedCounter<IntegerCount>(input);
    ProjectedModelCounter<IntegerCount>& pmc = *counter;

    // An assertion rather than an expectation, since the next line indexes both selectors.
    ASSERT_EQ(pmc.selectors.size(), 2);
    Lit x = pmc.selectors[0], y = pmc.selectors[1];
    // The formula's variables take 0 to 7, so the selectors are numbered from 8 on, in the order
    // their protected parts first appear. (x3 ∨ x4) has no hidden variable and gets none.
    EXPECT_EQ(var(x), 8);
    EXPECT_EQ(var(y), 9);
    auto lits = [](const vec<Lit>& c) {
        std::vector<int> out;
        for (int i = 0; i < c.size(); i++) out.push_back(toInt(c[i]));
        return out;
    };
    // The protected part is stored once with the positive selector, and each hidden part carries
    // the negated one. Resolving (x1 ∨ x) with (x5 ∨ ¬x) gives back (x1 ∨ x5).
    EXPECT_EQ(lits(pmc.selProtectedPart[0]), (std::vector<int>{toInt(mkLit(0)), toInt(x)}));
    EXPECT_EQ(lits(pmc.selProtectedPart[1]), (std::vector<int>{toInt(mkLit(0)), toInt(mkLit(1)), toInt(y)}));
    ASSERT_EQ(pmc.selNonProtectedPart.size(), 4);
    EXPECT_EQ(lits(pmc.selNonProtectedPart[0]), (std::vector<int>{toInt(mkLit(4)), toInt(~x)}));
    EXPECT_EQ(lits(pmc.selNonProtectedPart[1]), (std::vector<int>{toInt(mkLit(5)), toInt(~x)}));
    EXPECT_EQ(lits(pmc.selNonProtectedPart[2]), (std::vector<int>{toInt(mkLit(6)), toInt(~y)}));
    EXPECT_EQ(lits(pmc.selNonProtectedPart[3]), (std::vector<int>{toInt(mkLit(7)), toInt(~y)}));
    EXPECT_EQ(pmc.selToIndexNoProtectedClauses[var(x)].size(), 2);
    // The entries are positions in selNonProtectedPart: the second clause of y is the fourth part,
    // index 3.
    EXPECT_EQ(pmc.selToIndexNoProtectedClauses[var(y)][1], 3);
    // Two 1.0 weights per selector, appended to the caller's list.
    EXPECT_EQ(input.weights.size(), 2 * 8 + 4);
    EXPECT_EQ(input.weights[16], 1.0);
    StdoutSilencer quiet;
    EXPECT_EQ(pmc.computeNbModel(), bruteForceCount<IntegerCount>(in));
}
