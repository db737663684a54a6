#include <gtest/gtest.h>

#include "counting/CounterHarness.h"

using namespace pmc;
using namespace testutil;

namespace {

template <class T>
T modelCount(const Instance& in, const Config& cfg) {
    CounterInput input(in, cfg);
    return countAll(*makeModelCounter<T>(input), in.nbVar);
}

template <class T>
void checkRandom(WeightKind wk, bool allProjected, unsigned seed, int rounds) {
    std::mt19937 rng(seed);
    auto configs = allConfigs();
    for (int r = 0; r < rounds; r++) {
        Instance in = randomInstance(rng, 14, wk, allProjected);
        // Unsatisfiable ones too: the model counter counts 0 for them.
        T expected = bruteForceCount<T>(in);
        const Config& cfg = configs[r % configs.size()];
        ASSERT_EQ(modelCount<T>(in, cfg), expected) << "round " << r << " config " << cfg.name;
    }
}

}  // namespace

TEST(ModelCounter, AllProjectedMatchesBruteForce) {
    checkRandom<IntegerCount>(WeightKind::None, true, 1, 185);
    checkRandom<IntegerCount>(WeightKind::Integer, true, 2, 125);
    checkRandom<FloatCount>(WeightKind::Fraction, true, 3, 125);
}

TEST(ModelCounter, SubsetProjectedMatchesBruteForce) {
    checkRandom<IntegerCount>(WeightKind::None, false, 4, 185);
    checkRandom<FloatCount>(WeightKind::Fraction, false, 5, 125);
}

TEST(ModelCounter, AssumptionsInsideTheSetCountAsWeightedUnits) {
    // (x1 ∨ x2) with weights x1: 3/5, x2: 2/7; assuming x1 inside the set
    // leaves x2 free: 3 * (2 + 7).
    Instance in;
    in.nbVar = 2;
    in.clauses = {{1, 2}};
    in.projected = {true, true};
    in.weights = {3, 5, 2, 7};
    CounterInput input(in, allConfigs()[0]);
    auto mc = makeModelCounter<IntegerCount>(input);
    EXPECT_EQ(countAll(*mc, 2, {mkLit(0)}), IntegerCount(27));
    EXPECT_EQ(countAll(*mc, 2, {mkLit(0, true)}), IntegerCount(5 * 2));
}

TEST(ModelCounter, ComponentOfOnlyNonProjectedVariablesCountsOneWithoutDecision) {
    Instance in;
    in.nbVar = 3;
    in.clauses = {{1, 2}, {-1, 3}, {2, 3}};
    in.projected = {false, false, false};
    in.weights.assign(6, 1.0);
    CounterInput input(in, allConfigs()[0]);
    auto mc = makeModelCounter<IntegerCount>(input);
    EXPECT_EQ(countAll(*mc, 3), IntegerCount(1));
    EXPECT_EQ(mc->nbDecisionNode, 0u);
}

TEST(ModelCounter, RepeatedComponentIsAnsweredFromTheCache) {
    // Both values of x1 leave the same residual formula (x2 ∨ x3 ∨ x4),
    // (¬x3 ∨ x4 ∨ x5) over the same variables: the second branch finds it in
    // the cache and makes no solver call for it. The counts agree.
    Instance in;
    in.nbVar = 5;
    in.clauses = {{1, 2, 3, 4}, {-1, 2, 3, 4}, {1, -3, 4, 5}, {-1, -3, 4, 5}};
    in.projected.assign(5, true);
    in.weights.assign(10, 1.0);
    auto run = [&](bool cache, int& calls) {
        Config cfg = allConfigs()[0];
        cfg.cache = cache;
        cfg.pv = "NO";
        CounterInput input(in, cfg);
        auto mc = makeModelCounter<IntegerCount>(input);
        IntegerCount n = countAll(*mc, in.nbVar);
        calls = mc->nbCallCall;
        return n;
    };
    int withCache = 0, withoutCache = 0;
    EXPECT_EQ(run(true, withCache), bruteForceCount<IntegerCount>(in));
    EXPECT_EQ(run(false, withoutCache), bruteForceCount<IntegerCount>(in));
    EXPECT_LT(withCache, withoutCache);
}

TEST(ModelCounter, SavedPhasesAreAModelOnlyThroughOpenLiterals) {
    // x1 true leaves the four clauses over x2 and x3, which no assignment
    // satisfies, and unit propagation sees nothing. The phases of the first
    // model (x1 false) make the clauses' false literal -x1 "true": taking it
    // for a true one would count x1 true as well.
    Instance in;
    in.nbVar = 3;
    in.clauses = {{-1, 2, 3}, {-1, 2, -3}, {-1, -2, 3}, {-1, -2, -3}};
    in.projected = {true, false, false};
    in.weights = {2, 3, 1, 1, 1, 1};
    for (const Config& cfg : allConfigs()) {
        CounterInput input(in, cfg);
        auto mc = makeModelCounter<IntegerCount>(input);
        EXPECT_EQ(countAll(*mc, in.nbVar), IntegerCount(3)) << cfg.name;
        EXPECT_EQ(countAll(*mc, in.nbVar, {mkLit(0)}), IntegerCount(0)) << cfg.name;
    }
}
